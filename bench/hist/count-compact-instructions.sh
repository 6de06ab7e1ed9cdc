#!/bin/sh
# Counts the instructions of a compaction of every database file (CHistDB::CompactDataBase) beside
# its anchor, a bare VACUUM INTO of every file, and the room checks the run makes before each file
# (CHistCompactor::RoomRefusal of every file), in one run of bench_hist under callgrind.
# Arguments: the benchmark (build/bench/bench_hist unless given), the codes (4000) and the days of
# history each holds (250: callgrind fills a full history too slowly). Needs valgrind.
set -eu
bench=${1:-build/bench/bench_hist}
codes=${2:-4000}
days=${3:-250}
count="$(dirname "$0")/../count-instructions.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each dumped part names its side in its trigger and holds its totals.
"$count" --parts "$bench" "" "$codes" "$days" 0 compact >"$work/parts"
printf 'load average %s\n' "$(cut -d' ' -f1 /proc/loadavg)"
awk -F'|' -v codes="$codes" -v days="$days" '
    $1 == "room check" { room = $2 }
    $1 == "bare vacuum into" { bare = $2 }
    $1 == "compaction" { compaction = $2 }
    END {
        printf "compaction %8.1f M instructions   bare VACUUM INTO %8.1f M   %.3fx (%d codes, %d days stored)\n",
               compaction / 1e6, bare / 1e6, compaction / bare, codes, days
        printf "room checks %8.3f M instructions: %.2f %% of the compaction, %.2f %% of the bare VACUUM INTO\n",
               room / 1e6, 100 * room / compaction, 100 * room / bare }' "$work/parts"
