#!/bin/sh
# Counts, in one run of bench_series_indicators under callgrind, the instructions a bar of each
# indicator that has a textbook anchor and of its anchor, and prints their ratio: the figure that
# a busy machine leaves steady where the benchmark's times wander. Argument: the benchmark
# (build/bench/bench_series_indicators unless given). Needs valgrind.
set -eu
bench=${1:-build/bench/bench_series_indicators}
count="$(dirname "$0")/../count-instructions.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each dumped part names its case and side in its trigger ("case|side") and holds their totals.
"$count" --parts --log="$work/out" "$bench" count >"$work/parts"
bars=$(awk '/^bars / { print $2 }' "$work/out")
printf 'load average %s\n' "$(cut -d' ' -f1 /proc/loadavg)"
printf '%-24s %12s %12s %8s   (instructions a bar over %s bars, one run)\n' "" project textbook ratio "$bars"
awk -F'|' -v bars="$bars" '
    $2 == "project" { project[$1] = $3; order[n++] = $1 }
    $2 == "textbook" { textbook[$1] = $3 }
    END { for (i = 0; i < n; ++i) { c = order[i]
            printf "%-24s %12.1f %12.1f %7.2fx\n", c, project[c] / bars, textbook[c] / bars, project[c] / textbook[c] } }' "$work/parts"
