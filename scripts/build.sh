#!/usr/bin/env bash
# Sets up the machine (scripts/setup.sh) and builds all three configurations into build/.
# Usage: build.sh [-j N]; the job count (default: CMAKE_BUILD_PARALLEL_LEVEL, else every
# core) also bounds the inner arm and san builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) echo "build.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DZELK_INNER_JOBS="$jobs"
cmake --build "$top/build" -j"$jobs"
