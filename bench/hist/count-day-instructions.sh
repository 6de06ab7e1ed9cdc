#!/bin/sh
# Counts the instructions of a day's collection of new bars (4,000 AddNew calls across the
# history files with the open, the commit and the close) beside its anchor, raw SQLite adding
# a new bar of every code into the same files opened as the program opens them, in one run of
# bench_hist under callgrind, each with the threads that close the files. Arguments: the
# benchmark (build/bench/bench_hist unless given), the codes (4000) and the days of history
# each holds (250: callgrind fills a full history too slowly). Needs valgrind.
set -eu
bench=${1:-build/bench/bench_hist}
codes=${2:-4000}
days=${3:-250}
count="$(dirname "$0")/../count-instructions.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each dumped part names its side in its trigger and holds its totals.
"$count" --parts "$bench" "" "$codes" "$days" 0 day >"$work/parts"
printf 'load average %s\n' "$(cut -d' ' -f1 /proc/loadavg)"
awk -F'|' -v codes="$codes" -v days="$days" '
    $1 == "day'"'"'s collection" { day = $2 }
    $1 == "raw day" { raw = $2 }
    END {
        printf "day'"'"'s collection %8.1f M instructions   raw SQLite %8.1f M   %.3fx (%d codes, %d days stored) [limit 1.0x: %s]\n",
               day / 1e6, raw / 1e6, day / raw, codes, days, day / raw <= 1.0 ? "met" : "NOT met" }' "$work/parts"
