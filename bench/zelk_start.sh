#!/usr/bin/env bash
# Start-up benchmark of the device executable under the emulator: wall time from launching
# `qemu-arm zelk` to its first Java console line ("[JAVA]..."), over several runs, each in a
# fresh data root; prints every run and the median in milliseconds.
#   bench/zelk_start.sh <zelk executable> [runs=7]
set -euo pipefail
zelk=${1:?usage: zelk_start.sh <zelk executable> [runs]}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
times=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/root"
  start=$(date +%s%N)
  # The first line read ends the clock; the rest of the output is drained.
  ms=$(ZELK_DATA_ROOT="$work/root" qemu-arm "$zelk" -Dcom.zelk.vm.startClass=com.zelk.system.StartCheck bench 2>&1 |
    { IFS= read -r line; end=$(date +%s%N); cat >/dev/null
      case "$line" in "[JAVA]"*) echo $(((end - start) / 1000000)) ;; *) echo "no Java line: $line" >&2; echo -1 ;; esac; })
  if [ "$ms" -lt 0 ]; then exit 1; fi
  echo "run $((i + 1)): ${ms} ms"
  times+=("$ms")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "time to the first Java line, median of $runs runs: ${median} ms"
