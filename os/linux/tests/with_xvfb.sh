#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server on a free display number, and
# stops the server afterwards. Exits 77 (a skipped test for CTest) when Xvfb is missing.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not installed: skipped"
  exit 77
fi
for n in $(seq 91 190); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$server" 2>/dev/null; then
    DISPLAY=":$n" "$@"
    status=$?
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    exit $status
  fi
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
done
echo "no free display number for Xvfb"
exit 1
