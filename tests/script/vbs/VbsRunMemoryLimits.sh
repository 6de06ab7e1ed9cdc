#!/bin/bash
# Hostile scripts run by vbs-run under address-space limits of 150, 250 and 350 MB: each
# must end with error 7, whether the engine's budget or the limit is met first; never with
# an abort, a signal or another error. A 47 MB script under 150 MB: the runner reads it
# whole, and the run ends as the engine decides (done, or its error 7), never with an abort.
#   VbsRunMemoryLimits.sh path/to/vbs-run
set -u
run=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat > "$dir/linked-list.vbs" <<'VBS'
Class Node
 Public nxt, v
End Class
Dim head, n
Set head = Nothing
Do
 Set n = New Node
 Set n.nxt = head
 n.v = "payload"
 Set head = n
Loop
VBS
cat > "$dir/executed-subs.vbs" <<'VBS'
Dim i
For i = 1 To 2000000
 ExecuteGlobal "Sub S" & i & " : End Sub"
Next
VBS
cat > "$dir/regexps.vbs" <<'VBS'
Dim a(3000000), i
For i = 0 To 3000000
 Set a(i) = New RegExp
Next
VBS
cat > "$dir/nested-arrays.vbs" <<'VBS'
Dim x
x = Array(1, 2, 3, 4)
Do
 x = Array(x, x)
Loop
VBS
cat > "$dir/split.vbs" <<'VBS'
Dim s, a
s = String(20000000, ",")
a = Split(s, ",")
VBS

# Two scripts at a time, each under its three limits at once.
start() {
  local name=$1 mb
  for mb in 150 250 350; do
    ( ulimit -v $((mb * 1024)); exec "$run" "$dir/$name.vbs" --timeout-ms 120000 ) > "$dir/$name.$mb.out" 2> "$dir/$name.$mb.err" &
    echo $! > "$dir/$name.$mb.pid"
  done
}
check() {
  local name=$1 mb status err
  for mb in 150 250 350; do
    wait "$(cat "$dir/$name.$mb.pid")" 2> /dev/null
    status=$?
    err=$(cat "$dir/$name.$mb.err")
    if [ $status -ne 1 ] || ! grep -q '実行時エラー (7): メモリが不足しています。' <<< "$err" || [ "$(wc -l <<< "$err")" -ne 1 ]; then
      echo "FAIL $name under $mb MB: exit $status: $err"
      failed=1
    else
      echo "ok   $name under $mb MB: $err"
    fi
  done
}
failed=0
set -- linked-list executed-subs regexps nested-arrays split
while [ $# -gt 0 ]; do
  start "$1"
  [ $# -gt 1 ] && start "$2"
  check "$1"
  [ $# -gt 1 ] && check "$2"
  shift; [ $# -gt 0 ] && shift
done

(yes "' a comment line that pads the script out to its size, as a generated script would" | head -c 47000000
 echo; echo 'Print "end"') > "$dir/large.vbs"
( ulimit -v $((150 * 1024)); exec "$run" "$dir/large.vbs" --timeout-ms 120000 ) > "$dir/large.out" 2> "$dir/large.err"
status=$?
err=$(cat "$dir/large.err")
if { [ $status -eq 0 ] && grep -q '^end$' "$dir/large.out"; } ||
   { [ $status -eq 1 ] && grep -q '(7): メモリが不足しています。' <<< "$err" && [ "$(wc -l <<< "$err")" -eq 1 ]; }; then
  echo "ok   large script under 150 MB: exit $status $err"
else
  echo "FAIL large script under 150 MB: exit $status: $err"
  failed=1
fi
exit $failed
