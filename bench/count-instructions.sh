#!/bin/sh
# Runs a benchmark once under callgrind (valgrind's instruction counter) and prints what the
# bench/*/count-*.sh scripts read of the run, the figures a busy machine leaves steady where the
# benchmarks' times wander:
#   --total      the instructions counted (the whole run's, or inside the functions that the
#                --toggle-collect patterns name)
#   --inclusive  every function with the instructions inside it (callgrind_annotate's listing)
#   --parts      each part the benchmark dumped by a client request, as "trigger|instructions"
#                (the part's own summary: a dump's totals can hold more than the part)
# Usage: bench/count-instructions.sh MODE [--log=FILE] [--toggle-collect=PATTERN]... BENCH [ARG]...
# --log keeps the benchmark's output; a benchmark that fails has it printed on standard error,
# and the script fails. Needs valgrind.
set -euf
mode=${1-}
case $mode in
--total | --inclusive | --parts) shift ;;
*)
    echo "usage: $0 --total|--inclusive|--parts [--log=FILE] [--toggle-collect=PATTERN]... BENCH [ARG]..." >&2
    exit 2
    ;;
esac
log=
opts=
while :; do
    case ${1-} in
    --log=*) log=${1#--log=} ;;
    --toggle-collect=*) opts="$opts $1" ;;
    *) break ;;
    esac
    shift
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/cg"

# $opts holds no blanks of its own: split on blanks, never expanded as file names (set -f).
# shellcheck disable=SC2086
if ! valgrind --tool=callgrind --callgrind-out-file="$out" $opts "$@" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    exit 1
fi
[ -z "$log" ] || cp "$work/log" "$log"

case $mode in
--total) callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }' ;;
--inclusive) callgrind_annotate --inclusive=yes --threshold=100 "$out" ;;
--parts)
    i=1
    while [ -f "$out.$i" ]; do
        awk '/^desc: Trigger: Client Request: / { sub(/^desc: Trigger: Client Request: /, ""); name = $0 }
             /^summary: / { print name "|" $2 }' "$out.$i"
        i=$((i + 1))
    done
    ;;
esac
