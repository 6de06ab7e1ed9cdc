#!/bin/sh
# Counts the instructions of the CSV import (CCsvBarImport::Run, as the dialog runs it) beside
# its anchor, the raw parse + insert of the same lines (RawLoop: fgets, strtod and the same
# CHistDB::AddNew), each under callgrind: the ratio of bench_import where a busy machine makes
# its times wander. Arguments: the benchmark (build/bench/bench_import unless given) and the
# number of lines (100000 unless given). Needs valgrind.
set -eu
bench=${1:-build/bench/bench_import}
lines=${2:-100000}
count="$(dirname "$0")/../count-instructions.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$count" --total --toggle-collect='CCsvBarImport::Run*' "$bench" "$lines" csv >"$work/csv.count" &
"$count" --total --toggle-collect='*RawLoop*' "$bench" "$lines" raw >"$work/raw.count"
wait $!
awk -v csv="$(cat "$work/csv.count")" -v raw="$(cat "$work/raw.count")" -v lines="$lines" 'BEGIN {
    per = 100000 / lines
    printf "csv import %8.1f M instructions per 100 k lines   raw parse + insert %8.1f M   %.3fx (%d lines) [limit 1.25x: %s]\n",
           csv * per / 1e6, raw * per / 1e6, csv / raw, lines, csv / raw <= 1.25 ? "met" : "NOT met" }'
