#!/usr/bin/env bash
# Sets up the machine (scripts/setup.sh) and builds all three configurations into build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja
cmake --build "$top/build" -j"$(nproc)"
