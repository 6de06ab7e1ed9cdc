#!/bin/sh
# Counts the instructions of the computing screens' passes and of the screens' bar reader beside
# the raw SQLite read of the same rows, each under callgrind: the ratios of bench_screen_compute
# where a busy machine makes its times wander. Arguments: the benchmark (build/bench/
# bench_screen_compute unless given) and the number of stocks (100 unless given). Needs valgrind.
set -eu
bench=${1:-build/bench/bench_screen_compute}
stocks=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions inside the functions that match $2 in a run of the benchmark's line $1.
count() {
    out="$work/$1.$3"
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$2" "$bench" "$stocks" "$1" \
        >/dev/null 2>&1
    callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

for line in macd change trend reader; do
    case $line in
    macd) pass='CTecScreen::Pass*' name='five indicators and MACD (every bar)' ;;
    change) pass='CTorakuScreen::Pass*' name='rate of change, two periods over 5 years' ;;
    trend) pass='CTrendScreen::Pass*' name='trend over 5 years' ;;
    reader) pass='CHistBarStream::Read*' name='bar reader alone, every bar' ;;
    esac
    count "$line" "$pass" pass >"$work/pass" &
    count "$line" '*RawRows::ReadAll*' raw >"$work/raw"
    wait
    awk -v name="$name" -v pass="$(cat "$work/pass")" -v raw="$(cat "$work/raw")" -v stocks="$stocks" 'BEGIN {
        printf "%-42s pass %8.1f M instructions   raw SQLite read of the same rows %8.1f M   %.3fx (%d stocks)\n",
               name, pass / 1e6, raw / 1e6, pass / raw, stocks }'
done
