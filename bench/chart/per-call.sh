# shellcheck shell=sh
# Read by the chart count-*-instructions.sh scripts (with `.`): count_calls runs a benchmark
# under callgrind, per_call reads what one call of a function took. $work is a folder of the
# script's own until it exits.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the benchmark $1 for $2 rounds under callgrind.
count_calls() {
    "$(dirname "$0")/../count-instructions.sh" --inclusive "$1" --rounds "$2" >"$work/annotated"
}

# Instructions of one call of the function whose name holds $1, made $2 times in the run (0 when
# the run has no such function).
per_call() {
    awk -v name="$1" -v calls="$2" 'index($0, name) { gsub(",", "", $1); n = $1 / calls; exit }
                                    END { print n + 0 }' "$work/annotated"
}
