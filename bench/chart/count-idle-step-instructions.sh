#!/bin/sh
# Counts, under callgrind, the instructions of each idle step that bench_chart_open's waits for the
# next chart's window take (the events that wait, then one run of the idle handlers): for each
# step's place in the wait, the median over the waits and the largest, and the largest step of
# all, the moment the program does not answer its user. A step's count also holds what the
# process's other threads ran meanwhile (the first wait's first step holds tens of millions of
# theirs). Under callgrind the window's widgets are measured one a step: the measuring goes on
# for about two milliseconds a step, which callgrind's slowness fills with one widget.
# Arguments: the benchmark (build/bench/bench_chart_open unless given) and its rounds (2 unless
# given). Needs valgrind and an X display: run it under tests/support/own-display.sh.
set -eu
bench=${1:-build/bench/bench_chart_open}
rounds=${2:-2}
"$(dirname "$0")/../count-instructions.sh" --parts "$bench" --idle-step-parts --rounds "$rounds" |
    awk -F'|' -v rounds="$rounds" -v load="$(cut -d' ' -f1 /proc/loadavg)" '
    $1 ~ /^idle step / {
        step = substr($1, 11) + 0
        counts[step, ++n[step]] = $2
        if (step > steps) steps = step
        if ($2 > largest) largest = $2
        ++total
    }
    # The median of step s over its waits.
    function median(s,    i, j, t, m) {
        m = n[s]
        for (i = 1; i <= m; ++i) v[i] = counts[s, i]
        for (i = 2; i <= m; ++i)
            for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return v[int((m + 1) / 2)]
    }
    END {
        printf "idle steps until the next chart'"'"'s window waits, instructions under callgrind, %d rounds (load average %s)\n", rounds, load
        for (s = 1; s <= steps; ++s) {
            m = n[s]; big = 0
            for (i = 1; i <= m; ++i) if (counts[s, i] > big) big = counts[s, i]
            printf "  step %2d  %3d waits  median %6.1f M  largest %6.1f M\n", s, m, median(s) / 1e6, big / 1e6
        }
        printf "  longest of all %d steps %6.1f M\n", total, largest / 1e6
    }'
