#!/usr/bin/env python3
"""A full collection against memcpy of the live bytes, in guest instructions under qemu-arm.

  gc_bench.py --bench zelk_gc_bench --plugin libzelk_insn_count.so [--live-kb 2048]
      builds a live set interleaved with as much garbage in an 8 MB heap and counts, with the
      qemu plugin, the guest instructions of the first full collection (marking, then a
      compaction that moves every live object), of a second one (nothing left to move) and of
      a memcpy of the live bytes, each as the difference of two runs that build the same set;
      then runs the bench's own report (times by the clock).
"""
import subprocess
import sys
import tempfile

import guest_count


def count(args, work, *what):
    """Guest instructions of one run of the bench, and its output."""
    out, insns = guest_count.run([args.bench] + list(what), work, args.plugin)
    return insns, out.strip()


def main():
    args = guest_count.options("--live-kb", 2048)
    kb = args.live_kb
    with tempfile.TemporaryDirectory() as work:
        c0, _ = count(args, work, "collections", 0, kb)
        c1, line = count(args, work, "collections", 1, kb)
        c2, _ = count(args, work, "collections", 2, kb)
        m0, _ = count(args, work, "memcpy", 0, kb)
        m4, _ = count(args, work, "memcpy", 4, kb)
    copy = (m4 - m0) / 4.0
    print(line)
    print("%-52s %14s %10s" % ("guest instructions", "count", "x memcpy"))
    print("%-52s %14.0f %10.2f" % ("memcpy of the live bytes", copy, 1.0))
    print("%-52s %14d %10.2f" % ("full collection, compaction moves every live object", c1 - c0, (c1 - c0) / copy))
    print("%-52s %14d %10.2f" % ("full collection, nothing to move", c2 - c1, (c2 - c1) / copy))
    sys.stdout.flush()
    subprocess.run(["qemu-arm", args.bench, str(kb), "5"], check=True)


if __name__ == "__main__":
    main()
