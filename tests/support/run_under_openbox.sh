#!/bin/sh
# Runs a test program on the X server of xvfb-run (started with -noreset, so the monitors set
# here stay) split into two RandR monitors, LEFT and RIGHT, under the openbox window manager;
# with ORVANE_GUIDES_MODE=picom also under the picom compositing manager.
# Usage: run_under_openbox.sh <program> [arguments...]; ORVANE_OPENBOX_CONFIG names another rc.xml.
set -u
xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen || exit 1
xrandr --setmonitor RIGHT 1920/508x1080/286+1920+0 none || exit 1
openbox --sm-disable ${ORVANE_OPENBOX_CONFIG:+--config-file "$ORVANE_OPENBOX_CONFIG"} >/dev/null 2>&1 &
wm=$!
# The window manager is ready once it announces itself on the root window.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ]; then
    echo "openbox did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.1
done
compositor=""
if [ "${ORVANE_GUIDES_MODE:-plain}" = picom ]; then
  picom --backend xrender --no-fading-openclose >/dev/null 2>&1 &
  compositor=$!
fi
"$@"
rc=$?
[ -n "$compositor" ] && kill "$compositor" 2>/dev/null
kill "$wm" 2>/dev/null
wait 2>/dev/null
exit "$rc"
