#!/usr/bin/env bash
# Builds everything (scripts/build.sh) and runs every test: ARM under qemu-arm, host,
# sanitizer and fuzz builds, and the Java host tests. CTest's summary closes the run; a run in
# which no test was found (a filter that matches none, a build without tests) fails.
# Usage: test.sh [-j N] [ctest arguments]; the job count (default: CMAKE_BUILD_PARALLEL_LEVEL,
# else every core) bounds both the build and the test run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
case "${1:-}" in
  -j) jobs=$2; shift 2 ;;
  -j*) jobs=${1#-j}; shift ;;
esac
"$top/scripts/build.sh" -j "$jobs"
cd "$top/build"
ctest -j"$jobs" --output-on-failure --no-tests=error "$@"
