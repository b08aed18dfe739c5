#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server on a free display number (Xvfb
# picks it and reports it), and stops the server afterwards. Exits 77 (a skipped test for
# CTest) when Xvfb is missing. ZELK_XVFB_DEPTH sets the server's depth in bits (default 24).
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not installed: skipped"
  exit 77
fi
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
DISPLAY=":$n" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
