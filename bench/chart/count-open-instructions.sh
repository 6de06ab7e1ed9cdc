#!/bin/sh
# Counts, under callgrind, the instructions of bench_chart_open's parts: a later chart's open with
# a window made ahead waiting and with none, the user's close, the idle time that makes the next
# chart's window, and the toolkit's floor (the bare frame made, shown and painted), each a call,
# with the later opens' ratios to the floor: the figures of the benchmark where a
# busy machine makes its times wander. Arguments: the benchmark (build/bench/bench_chart_open
# unless given) and its rounds (3 unless given). Needs valgrind and an X display: run it under
# tests/support/own-display.sh.
set -eu
bench=${1:-build/bench/bench_chart_open}
rounds=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/../count-instructions.sh" --inclusive "$bench" --rounds "$rounds" >"$work/annotated"

# Instructions of one call of the function whose name holds $1, made $2 times in the run (0 when
# the run has no such function).
per_call() {
    awk -v name="$1" -v calls="$2" 'index($0, name) { gsub(",", "", $1); n = $1 / calls; exit }
                                    END { print n + 0 }' "$work/annotated"
}

opens=$((2 * rounds + 1))   # the first open, then one with a window waiting and one without a round
waiting=$(per_call '::OpenWithWindowWaiting(' "$rounds")
none=$(per_call '::OpenWithNoneWaiting(' "$rounds")
close=$(per_call '::CloseByUser(' "$opens")
idle=$(per_call '::IdleUntilAWindowWaits(' "$opens")
made=$(per_call 'CSpareChartFrame::Prepare(' "$opens")
bare=$(per_call '::BareFrameMadeShownPainted(' "$rounds")
awk -v waiting="$waiting" -v none="$none" -v shut="$close" -v idle="$idle" -v made="$made" -v bare="$bare" \
    -v rounds="$rounds" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    printf "chart window instructions a call under callgrind, %d rounds (load average %s)\n", rounds, load
    printf "  %-44s %8.1f M\n", "later open, a window made ahead waiting", waiting / 1e6
    printf "  %-44s %8.1f M\n", "later open, none waiting", none / 1e6
    printf "  %-44s %8.1f M\n", "close: the user'"'"'s command", shut / 1e6
    printf "  %-44s %8.1f M\n", "idle after an open until a window waits", idle / 1e6
    printf "  %-44s %8.1f M\n", "making the window ahead", made / 1e6
    printf "  %-44s %8.1f M (the toolkit'"'"'s floor)\n", "bare frame made, shown and painted", bare / 1e6
    printf "  %-44s %.2fx the bare frame\n", "later open, a window waiting", waiting / bare
    printf "  %-44s %.2fx the bare frame\n", "later open, none waiting", none / bare
}'
