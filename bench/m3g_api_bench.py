#!/usr/bin/env python3
"""Frames of an M3G scene through the 3D kit alone and through the Java 3D API, under qemu-arm.

  m3g_api_bench.py --vm zelk_vmtests --kit m3g_bench --scene skaterboy.m3g
      [--plugin libzelk_insn_count.so] [--frames 10]
      three sides: the kit rendering the file's World into a 176 x 208 surface (m3g_bench),
      Graphics3D rendering it into a mutable Image of that size, and Graphics3D rendering it
      in the paint of a full-screen Canvas (com.zelk.vmtests.M3GBench). For each: frames per
      second by the clock and, with the plugin, guest instructions per frame (a run of 2n frames
      minus a run of n, so that start-up and loading drop out), then the Java API's cost beside
      the kit's.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

RATE = re.compile(r"([0-9.]+) frames/s")


def run(args, side, frames, work, count):
    """One run of one side: (frames per second or None, guest instructions or None)."""
    qemu = ["qemu-arm"]
    count_file = os.path.join(work, "count.txt")
    if count:
        qemu += ["-plugin", "%s,out=%s" % (args.plugin, count_file)]
    if side == "kit":
        cmd = qemu + [args.kit, args.scene, str(frames)]
    else:
        cmd = qemu + [args.vm, "-Dcom.zelk.vm.startClass=com.zelk.vmtests.M3GBench", str(frames), side]
    env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "root"), ZELK_SCREEN="headless")
    out = subprocess.run(cmd, env=env, timeout=1800, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, errors="replace").stdout
    m = RATE.search(out)
    if not m:
        sys.stderr.write("no frame rate from %s:\n%s\n" % (side, out[-2000:]))
    insns = None
    if count:
        with open(count_file) as f:
            insns = int(f.read().strip())
    return (float(m.group(1)) if m else None), insns


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vm", required=True)
    p.add_argument("--kit", required=True)
    p.add_argument("--scene", required=True)
    p.add_argument("--plugin")
    p.add_argument("--frames", type=int, default=10)
    args = p.parse_args()
    count = bool(args.plugin)
    names = {"kit": "kit alone, 176x208", "image": "Graphics3D into an Image, 176x208",
             "canvas": "Graphics3D onto a full-screen Canvas"}
    per_frame = {}
    if count:
        print("(frames per second by the clock, slowed by the counting plugin)")
    with tempfile.TemporaryDirectory() as work:
        for side in ("kit", "image", "canvas"):
            fps, one = run(args, side, args.frames, work, count)
            fps2, two = run(args, side, 2 * args.frames, work, count)
            line = "%-40s %8.1f frames/s" % (names[side], fps2 or 0)
            if count and one is not None and two is not None:
                per_frame[side] = (two - one) / float(args.frames)
                line += "  %12.0f guest instructions/frame" % per_frame[side]
            print(line)
    if "kit" in per_frame and "image" in per_frame and per_frame["kit"] > 0:
        print("Graphics3D into an Image costs %.3f times the kit's instructions per frame"
              % (per_frame["image"] / per_frame["kit"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
