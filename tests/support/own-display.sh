#!/usr/bin/env bash
# Runs one window test on an X server of its own, under a window manager as every desktop has:
# no window of a test running beside it can cover what it reads off the screen or take its
# keyboard focus, and stacking, focus and ownership are what the window manager makes of them.
# The server picks a free display number itself and names it once it accepts connections.
set -u
# Every wait below looks for the state it needs; its bound (3 minutes) is far above what a loaded
# machine takes and ends it only where the server or the window manager never comes.
polls=3600
# The screen is a large desktop's unless ZB_SCREEN names another size (a laptop's, WIDTHxHEIGHT).
screen="${ZB_SCREEN:-1600x1200}"
# ZB_PANEL: the height of a panel along the screen's bottom edge, which the work area leaves out.
panel="${ZB_PANEL:-0}"
numberFile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -ac 3>"$numberFile" 2>/dev/null &
server=$!
for _ in $(seq 1 "$polls"); do
  grep -q . "$numberFile" && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
display="$(head -n 1 "$numberFile")"
rm -f "$numberFile"
if [ -z "$display" ]; then
  echo "own-display: the virtual X server did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$display"

# The window manager has taken the screen once it names itself on the root window. Its first
# starts on a machine, beside others, may race for its folders in the home directory and end:
# it is started again, and what it said is shown when it never takes the screen.
# The panel is the window manager's margin along that edge: it keeps windows off it as a panel's
# strut does.
managerConfig="$(mktemp)"
sed "/<margins>/,/<\/margins>/s|<bottom>[0-9]*</bottom>|<bottom>${panel}</bottom>|" /etc/xdg/openbox/rc.xml >"$managerConfig"
managerLog="$(mktemp)"
managed=
for _ in 1 2 3; do
  openbox --sm-disable --config-file "$managerConfig" >"$managerLog" 2>&1 &
  manager=$!
  for _ in $(seq 1 "$polls"); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      managed=1
      break
    fi
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$managed" ] && break
  kill "$manager" 2>/dev/null
  wait "$manager" 2>/dev/null
done
if [ -z "$managed" ]; then
  echo "own-display: the window manager did not start:" >&2
  cat "$managerLog" >&2
  rm -f "$managerLog" "$managerConfig"
  kill "$manager" "$server" 2>/dev/null
  exit 1
fi
rm -f "$managerLog"
# The work area leaves the panel out once the window manager has set it so.
height="${screen#*x}"
for _ in $(seq 1 "$polls"); do
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q ", $((height - panel))\b" && break
  sleep 0.05
done

"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -f "$managerConfig"
exit "$status"
