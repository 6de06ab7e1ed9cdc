#!/bin/sh
# Counts the instructions of the CSV import (CCsvBarImport::Run, as the dialog runs it) beside
# its anchor, the raw parse + insert of the same lines (fgets, from_chars and raw SQLite opened as
# the program opens the history files), in one run under callgrind, each with the threads that
# close the files: the ratio of bench_import where a busy machine makes its times wander.
# Arguments: the benchmark (build/bench/bench_import unless given) and the number of lines
# (100000 unless given). Needs valgrind.
set -eu
bench=${1:-build/bench/bench_import}
lines=${2:-100000}
count="$(dirname "$0")/../count-instructions.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each dumped part names its side in its trigger and holds its totals.
"$count" --parts "$bench" "$lines" count >"$work/parts"
printf 'load average %s\n' "$(cut -d' ' -f1 /proc/loadavg)"
awk -F'|' -v lines="$lines" '
    $1 == "csv import" { csv = $2 }
    $1 == "raw parse + insert" { raw = $2 }
    END {
        per = 100000 / lines
        printf "csv import %8.1f M instructions per 100 k lines   raw parse + insert %8.1f M   %.3fx (%d lines) [limit 1.25x: %s]\n",
               csv * per / 1e6, raw * per / 1e6, csv / raw, lines, csv / raw <= 1.25 ? "met" : "NOT met" }' "$work/parts"
