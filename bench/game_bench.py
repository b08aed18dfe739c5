#!/usr/bin/env python3
"""Game layer rates under qemu-arm: LayerManager frames and Sprite pixel collisions.

  game_bench.py --vm zelk_vmtests [--plugin libzelk_insn_count.so] [--frames 50]
      runs the start class com.zelk.vmtests.GameBench of the in-VM test image for each kind
      alone: a screen-sized TiledLayer of 16x16 tiles under eight moving sprites painted into
      a 240x320 image (frames), and pixel collisions of two half-overlapping 16x16 sprites, one
      turned (twenty per frame count). For each: the rate by the clock and, with the plugin,
      guest instructions per frame or per collision (a run of 2n minus a run of n, so that
      start-up and set-up drop out), which stay the same from run to run.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

RATES = {"frames": re.compile(r"LayerManager frames in [0-9]+ ms, ([0-9]+) frames/s"),
         "collisions": re.compile(r"pixel collisions \([0-9]+ hits\) in [0-9]+ ms, ([0-9]+) per second")}


def run(args, kind, frames, work, count):
    """One run of one kind: (rate by the clock or None, guest instructions or None)."""
    qemu = ["qemu-arm"]
    count_file = os.path.join(work, "count.txt")
    if count:
        qemu += ["-plugin", "%s,out=%s" % (args.plugin, count_file)]
    cmd = qemu + [args.vm, "-Dcom.zelk.vm.startClass=com.zelk.vmtests.GameBench", str(frames), kind]
    env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "root"), ZELK_SCREEN="headless")
    out = subprocess.run(cmd, env=env, timeout=1800, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, errors="replace").stdout
    m = RATES[kind].search(out)
    if not m:
        sys.stderr.write("no rate from %s:\n%s\n" % (kind, out[-2000:]))
    insns = None
    if count:
        with open(count_file) as f:
            insns = int(f.read().strip())
    return (int(m.group(1)) if m else None), insns


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vm", required=True)
    p.add_argument("--plugin")
    p.add_argument("--frames", type=int, default=50)
    args = p.parse_args()
    count = bool(args.plugin)
    if count:
        print("(rates by the clock, slowed by the counting plugin)")
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for kind, unit, per in (("frames", "frames/s", 1), ("collisions", "collisions/s", 20)):
            rate, one = run(args, kind, args.frames, work, count)
            rate2, two = run(args, kind, 2 * args.frames, work, count)
            failed = failed or rate is None or rate2 is None
            line = "%-44s %8d %s" % ("LayerManager, full-screen TiledLayer, 8 sprites" if kind == "frames"
                                     else "Sprite pixel collisions, one sprite turned", rate2 or 0, unit)
            if count and one is not None and two is not None:
                line += "  %12.0f guest instructions each" % ((two - one) / float(args.frames * per))
            print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
