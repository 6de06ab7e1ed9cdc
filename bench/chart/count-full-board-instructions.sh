#!/bin/sh
# Counts, under callgrind, the instructions of bench_chart_full_board's opens: a chart and the
# company window "簡易企業情報", each opened from a board of 4,000 stocks and from a board of
# one stock, a call each, with the full board's ratios to the one stock's: the figures a busy
# machine leaves steady where the times wander. Arguments: the benchmark
# (build/bench/bench_chart_full_board unless given) and its rounds (3 unless given). Needs
# valgrind and an X display: run it under tests/support/own-display.sh.
set -eu
bench=${1:-build/bench/bench_chart_full_board}
rounds=${2:-3}
# shellcheck source=bench/chart/per-call.sh
. "$(dirname "$0")/per-call.sh"
count_calls "$bench" "$rounds"

chart_full=$(per_call '::ChartFromFullBoard(' "$rounds")
chart_one=$(per_call '::ChartFromOneStock(' "$rounds")
info_full=$(per_call '::CoInfoFromFullBoard(' "$rounds")
info_one=$(per_call '::CoInfoFromOneStock(' "$rounds")
awk -v cf="$chart_full" -v co="$chart_one" -v inf="$info_full" -v ino="$info_one" -v rounds="$rounds" \
    -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    printf "instructions an open under callgrind, %d rounds (load average %s)\n", rounds, load
    printf "  %-40s %8.1f M\n", "chart, board of 4,000 stocks", cf / 1e6
    printf "  %-40s %8.1f M\n", "chart, board of one stock", co / 1e6
    printf "  %-40s %8.1f M\n", "company window, board of 4,000 stocks", inf / 1e6
    printf "  %-40s %8.1f M\n", "company window, board of one stock", ino / 1e6
    printf "  %-40s %.2fx\n", "chart: full board to one stock", cf / co
    printf "  %-40s %.2fx\n", "company window: full board to one stock", inf / ino
}'
