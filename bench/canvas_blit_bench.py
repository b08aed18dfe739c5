#!/usr/bin/env python3
"""The Canvas copy to the screen against memcpy, under qemu-arm.

  canvas_blit_bench.py --bench canvas_blit_bench --plugin libzelk_insn_count.so [--count 20]
      For each kind (memcpy of the 153,600 bytes of a 240x320 RGB565 screen, the whole-screen
      BitBlt to a window, a StretchBlt doubling a quarter-size picture to it, and the whole
      flush: GetDC, BitBlt, ReleaseDC presenting to the headless screen) the guest
      instructions of one, counted by the qemu plugin as a run of 2n minus a run of n so that
      start-up drops out (the window system is on the virtual clock, so the count repeats), and
      the time of one (best of interleaved rounds); each with its ratio to memcpy.
"""
import argparse
import os
import subprocess
import sys
import tempfile

KINDS = (("memcpy", "memcpy of the screen's bytes"),
         ("blit", "BitBlt, whole screen"),
         ("stretch", "StretchBlt, quarter picture doubled"),
         ("flush", "GetDC + BitBlt + ReleaseDC (presents)"))


def run(args, work, what, count, plugin):
    """One run of the bench; returns (output, guest instructions or None)."""
    qemu = ["qemu-arm"]
    count_file = os.path.join(work, "count.txt")
    if plugin:
        qemu += ["-plugin", "%s,out=%s" % (args.plugin, count_file)]
    env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "root"))
    os.makedirs(env["ZELK_DATA_ROOT"], exist_ok=True)
    p = subprocess.run(qemu + [args.bench, what, str(count)], env=env, timeout=1800,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        sys.exit("canvas_blit_bench %s failed:\n%s" % (what, p.stdout[-2000:]))
    insns = None
    if plugin:
        with open(count_file) as f:
            insns = int(f.read().strip())
    return p.stdout, insns


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bench", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--count", type=int, default=20)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        per = {}
        for kind, _ in KINDS:
            _, one = run(args, work, kind, args.count, True)
            _, two = run(args, work, kind, 2 * args.count, True)
            per[kind] = (two - one) / args.count
        out, _ = run(args, work, "time", max(1, args.count // 2), False)
        seconds = {}
        for line in out.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[0] == "time":
                seconds[parts[1]] = float(parts[2])
    print("%-40s %14s %8s %12s %8s" % ("240x320 RGB565, one of", "guest insns", "x memcpy", "time (us)", "x memcpy"))
    for kind, label in KINDS:
        t = seconds.get(kind, 0.0)
        print("%-40s %14.0f %8.2f %12.1f %8.2f" % (label, per[kind], per[kind] / per["memcpy"],
                                                    t * 1e6, t / seconds["memcpy"] if seconds.get("memcpy") else 0))


if __name__ == "__main__":
    main()
