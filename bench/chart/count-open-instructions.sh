#!/bin/sh
# Counts, under callgrind, the instructions of bench_chart_open's parts: a later chart's open with
# a window made ahead waiting and with none, the user's close, the idle time that makes the next
# chart's window, the toolkit's floors (the bare frame made, shown and painted, and made ahead,
# shown and painted) and the opens of 1,000, 7,500 and 30,000 bars, each a call (until the first
# picture, and until the rest of the history read in idle steps is shown), with the later
# opens' ratios to the floors: the figures of the benchmark where a
# busy machine makes its times wander. Arguments: the benchmark (build/bench/bench_chart_open
# unless given) and its rounds (3 unless given). Needs valgrind and an X display: run it under
# tests/support/own-display.sh.
set -eu
bench=${1:-build/bench/bench_chart_open}
rounds=${2:-3}
# shellcheck source=bench/chart/per-call.sh
. "$(dirname "$0")/per-call.sh"
count_calls "$bench" "$rounds"

# The first open, then a round's: one with a window waiting, one without, and the three histories.
opens=$((5 * rounds + 1))
waiting=$(per_call '::OpenWithWindowWaiting(' "$rounds")
none=$(per_call '::OpenWithNoneWaiting(' "$rounds")
close=$(per_call '::CloseByUser(' "$opens")
idle=$(per_call '::IdleUntilAWindowWaits(' "$opens")
made=$(per_call 'CSpareChartFrame::PrepareStep(' "$opens")
bare=$(per_call '::BareFrameMadeShownPainted(' "$rounds")
ahead=$(per_call '::BareFrameShownPainted(' "$rounds")
short=$(per_call '::OpenOfBars<1000>(' "$rounds")
long=$(per_call '::OpenOfBars<7500>(' "$rounds")
longest=$(per_call '::OpenOfBars<30000>(' "$rounds")
# The rest of each history, read in idle steps after the first picture, until the whole history's
# picture is on the server; and one step (of the 7,500 and 30,000 bars' 3 and 14 steps a round:
# 2,000 bars first, then 2,000 rows a step).
rest_long=$(per_call '::ReadRestOfHistory<7500>(' "$rounds")
rest_longest=$(per_call '::ReadRestOfHistory<30000>(' "$rounds")
step=$(per_call '::HistoryIdleStep(' $((17 * rounds)))
awk -v short="$short" -v long="$long" -v longest="$longest" -v ahead="$ahead" -v rest_long="$rest_long" \
    -v rest_longest="$rest_longest" -v step="$step" 'BEGIN {
    printf "  %-44s %8.1f M\n", "open of 1,000 bars, a window waiting", short / 1e6
    printf "  %-44s %8.1f M  %.2fx 1,000 bars\n", "open of 7,500 bars, a window waiting", long / 1e6, long / short
    printf "  %-44s %8.1f M  %.2fx 1,000 bars\n", "open of 30,000 bars, a window waiting", longest / 1e6, longest / short
    printf "  %-44s %8.1f M  (30,000 bars: %.2fx)\n", "bare frame made ahead, shown and painted", ahead / 1e6, longest / ahead
    printf "  %-44s %8.1f M  %.2fx 1,000 bars\n", "7,500 bars until all are shown", (long + rest_long) / 1e6, (long + rest_long) / short
    printf "  %-44s %8.1f M  %.2fx 1,000 bars\n", "30,000 bars until all are shown", (longest + rest_longest) / 1e6, (longest + rest_longest) / short
    printf "  %-44s %8.1f M (mean of the reads'"'"' steps)\n", "an idle step of the rest", step / 1e6
}' >"$work/histories"
awk -v waiting="$waiting" -v none="$none" -v shut="$close" -v idle="$idle" -v made="$made" -v bare="$bare" \
    -v ahead="$ahead" -v rounds="$rounds" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    printf "chart window instructions a call under callgrind, %d rounds (load average %s)\n", rounds, load
    printf "  %-44s %8.1f M\n", "later open, a window made ahead waiting", waiting / 1e6
    printf "  %-44s %8.1f M\n", "later open, none waiting", none / 1e6
    printf "  %-44s %8.1f M\n", "close: the user'"'"'s command", shut / 1e6
    printf "  %-44s %8.1f M\n", "idle after an open until a window waits", idle / 1e6
    printf "  %-44s %8.1f M\n", "making the window ahead", made / 1e6
    printf "  %-44s %8.1f M (the toolkit'"'"'s floor)\n", "bare frame made, shown and painted", bare / 1e6
    printf "  %-44s %.2fx the bare frame, %.2fx the bare frame made ahead\n", "later open, a window waiting", waiting / bare, waiting / ahead
    printf "  %-44s %.2fx the bare frame, %.2fx the bare frame made ahead\n", "later open, none waiting", none / bare, none / ahead
}'
cat "$work/histories"
