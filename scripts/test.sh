#!/usr/bin/env bash
# Builds everything (scripts/build.sh) and runs every test: ARM under qemu-arm, host,
# sanitizer and fuzz builds, and the Java host tests. CTest's summary closes the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
cd "$top/build"
ctest -j"$(nproc)" --output-on-failure "$@"
