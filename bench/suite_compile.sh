#!/usr/bin/env bash
# Compile benchmark of the on-device compiler: every JAR of a folder is copied into a fresh data
# root and compiled in memory by the test executable's SuiteCompileMain in one run under
# qemu-arm; prints one "bench" line per suite (time, class bytes per second, peak heap).
#   bench/suite_compile.sh <zelk_vmtests executable> <folder of JARs>
set -euo pipefail
exe=${1:?usage: suite_compile.sh <zelk_vmtests> <folder>}
dir=${2:?usage: suite_compile.sh <zelk_vmtests> <folder>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/suites"
args=()
for jar in "$dir"/*.jar; do
  cp "$jar" "$work/root/suites/"
  args+=("bench:/suites/$(basename "$jar")")
done
ZELK_DATA_ROOT="$work/root" qemu-arm "$exe" -Dcom.zelk.vm.startClass=com.zelk.vmtests.SuiteCompileMain \
  "${args[@]}" 2>&1 | grep -E '^\[JAVA\](bench|suite .*(Error|Exception|Failure))' || true
