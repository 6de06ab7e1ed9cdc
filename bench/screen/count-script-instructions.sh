#!/bin/sh
# Counts, in one run of bench_screen_script under callgrind, the instructions of the script
# screening's walk, of the same walk with the rows in Lua over the project's reader, and of the
# Lua walk over raw SQLite reads of the same rows (the anchor), and prints the ratios: the figures
# a busy machine leaves steady where the walks' times wander. Arguments: the benchmark
# (build/bench/bench_screen_script unless given), the number of stocks (200 unless given) and the
# function file's size in bytes (100 unless given). Needs valgrind and a benchmark built with Lua.
set -eu
bench=${1:-build/bench/bench_screen_script}
stocks=${2:-200}
bytes=${3:-100}
count="$(dirname "$0")/../count-instructions.sh"

"$count" --inclusive --toggle-collect='*ScriptWalk*' --toggle-collect='*LuaWalk*' "$bench" "$stocks" "$bytes" |
    awk -v stocks="$stocks" -v bytes="$bytes" -v load="$(cut -d' ' -f1 /proc/loadavg)" '
    { gsub(",", "", $1) }
    /:\(anonymous namespace\)::ScriptWalk\(/ && !walk { walk = $1 }
    /:\(anonymous namespace\)::LuaWalk\(/ && !lua { lua = $1 }
    /:\(anonymous namespace\)::RawLuaWalk\(/ && !raw { raw = $1 }
    END {
        if (!walk || !lua || !raw) { print "no counts (is the benchmark built with Lua?)"; exit 1 }
        printf "load average %s; %d stocks, function file of about %d bytes, four walks each\n", load, stocks, bytes
        printf "script screening %10.1f M instructions\n", walk / 1e6
        printf "Lua over the project reader and functions %10.1f M   script screening %.3fx\n", lua / 1e6, walk / lua
        printf "Lua over raw SQLite reads (anchor) %10.1f M   script screening %.3fx [limit 1.3x]\n", raw / 1e6, walk / raw
    }'
