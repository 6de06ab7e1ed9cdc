#!/bin/sh
# Counts the instructions of the computing screens' passes and of the screens' bar reader beside
# the raw SQLite read of the same rows, each under callgrind: the ratios of bench_screen_compute
# where a busy machine makes its times wander. Arguments: the benchmark (build/bench/
# bench_screen_compute unless given) and the number of stocks (100 unless given). Needs valgrind.
set -eu
bench=${1:-build/bench/bench_screen_compute}
stocks=${2:-100}
count="$(dirname "$0")/../count-instructions.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for line in macd change trend reader; do
    case $line in
    macd) pass='CTecScreen::Pass*' name='five indicators and MACD (every bar)' ;;
    change) pass='CTorakuScreen::Pass*' name='rate of change, two periods over 5 years' ;;
    trend) pass='CTrendScreen::Pass*' name='trend over 5 years' ;;
    reader) pass='CHistBarStream::Read*' name='bar reader alone, every bar' ;;
    esac
    "$count" --total --toggle-collect="$pass" "$bench" "$stocks" "$line" >"$work/pass" &
    "$count" --total --toggle-collect='*RawRows::ReadAll*' "$bench" "$stocks" "$line" >"$work/raw"
    wait $!
    awk -v name="$name" -v pass="$(cat "$work/pass")" -v raw="$(cat "$work/raw")" -v stocks="$stocks" 'BEGIN {
        printf "%-42s pass %8.1f M instructions   raw SQLite read of the same rows %8.1f M   %.3fx (%d stocks)\n",
               name, pass / 1e6, raw / 1e6, pass / raw, stocks }'
done
