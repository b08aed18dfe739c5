#!/usr/bin/env python3
"""A full collection against memcpy of the live bytes, in guest instructions under qemu-arm.

  gc_bench.py --bench zelk_gc_bench [--vm zelk_vmtests] --plugin libzelk_insn_count.so
              [--live-kb 2048]
      builds a live set interleaved with as much garbage in an 8 MB heap and counts, with the
      qemu plugin, the guest instructions of the first full collection (marking, then a
      compaction that moves every live object), of a second one (nothing left to move) and of
      a memcpy of the live bytes, each as the difference of two runs that build the same set;
      with --vm, the same two collections of the same live set built by Java code in a running
      VM (com.zelk.vmtests.GcBench in the test image, whose own objects share the heap); then
      runs the bench's own report (times by the clock).
"""
import argparse
import os
import subprocess
import sys
import tempfile

import guest_count


def count(args, work, *what):
    """Guest instructions of one run of the bench, and its output."""
    out, insns = guest_count.run([args.bench] + list(what), work, args.plugin)
    return insns, out.strip()


def count_in_vm(args, work, collections, kb):
    """Guest instructions of one run of the in-VM bench (fresh data root), and its report line."""
    root = os.path.join(work, "root%d" % collections)
    env = dict(os.environ, ZELK_DATA_ROOT=root)
    out, insns = guest_count.run([args.vm, "-Dcom.zelk.vm.startClass=com.zelk.vmtests.GcBench",
                                  collections, kb], work, args.plugin, env)
    if "bench done" not in out:
        sys.exit("the in-VM bench did not finish:\n" + out[-2000:])
    line = [l for l in out.splitlines() if "running VM" in l]
    return insns, line[0].replace("[JAVA]", "") if line else ""


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bench", required=True)
    p.add_argument("--vm")
    p.add_argument("--plugin", required=True)
    p.add_argument("--live-kb", type=int, default=2048)
    args = p.parse_args()
    kb = args.live_kb
    with tempfile.TemporaryDirectory() as work:
        c0, _ = count(args, work, "collections", 0, kb)
        c1, line = count(args, work, "collections", 1, kb)
        c2, _ = count(args, work, "collections", 2, kb)
        m0, _ = count(args, work, "memcpy", 0, kb)
        m4, _ = count(args, work, "memcpy", 4, kb)
        if args.vm:
            v0, _ = count_in_vm(args, work, 0, kb)
            v1, _ = count_in_vm(args, work, 1, kb)
            v2, vm_line = count_in_vm(args, work, 2, kb)
    copy = (m4 - m0) / 4.0
    print(line)
    if args.vm:
        print(vm_line)
    print("%-58s %14s %10s" % ("guest instructions", "count", "x memcpy"))
    print("%-58s %14.0f %10.2f" % ("memcpy of the live bytes", copy, 1.0))
    rows = [("full collection, compaction moves every live object", c1 - c0),
            ("full collection, nothing to move", c2 - c1)]
    if args.vm:
        rows += [("in a running VM: full collection that moves", v1 - v0),
                 ("in a running VM: full collection, nothing to move", v2 - v1)]
    for what, insns in rows:
        print("%-58s %14d %10.2f" % (what, insns, insns / copy))
    sys.stdout.flush()
    subprocess.run(["qemu-arm", args.bench, str(kb), "5"], check=True)


if __name__ == "__main__":
    main()
