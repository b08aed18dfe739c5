#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server on a free display number (Xvfb
# picks it and reports it), and stops the server afterwards. ZELK_XVFB_DEPTH sets the
# server's depth in bits (default 24); ZELK_XVFB_WM=openbox also starts that window manager
# on the server and waits until it manages the screen. A missing Xvfb or window manager
# fails the test, unless ZELK_SKIP_X11=1 says the machine has no X server on purpose (then
# the test is skipped: exit 77).
set -u
if [ "${ZELK_SKIP_X11:-0}" = 1 ]; then
  echo "ZELK_SKIP_X11=1: skipped"
  exit 77
fi
wm=${ZELK_XVFB_WM:-}
for tool in Xvfb ${wm:+$wm xprop}; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed (scripts/setup.sh installs it; ZELK_SKIP_X11=1 skips the X11 tests)"
    exit 1
  fi
done
numfile=$(mktemp)
trap 'rm -f "$numfile"' EXIT
Xvfb -displayfd 3 -screen 0 "640x480x${ZELK_XVFB_DEPTH:-24}" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
server=$!
for _ in $(seq 1 200); do
  [ -s "$numfile" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
n=$(tr -dc '0-9' <"$numfile")
if [ -z "$n" ] || ! kill -0 "$server" 2>/dev/null; then
  echo "Xvfb did not start"
  kill "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$n"
manager=
if [ -n "$wm" ]; then
  home=$(mktemp -d)
  HOME=$home "$wm" >/dev/null 2>&1 &
  manager=$!
  # A manager manages the screen once it has set the root's supporting-WM property.
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.05
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "$wm did not start on $DISPLAY"
    kill "$manager" "$server" 2>/dev/null
    rm -rf "$home"
    exit 1
  fi
fi
"$@"
status=$?
if [ -n "$manager" ]; then
  kill "$manager" 2>/dev/null
  wait "$manager" 2>/dev/null
  rm -rf "$home"
fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
