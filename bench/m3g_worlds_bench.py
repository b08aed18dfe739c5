#!/usr/bin/env python3
"""Guest instructions a frame of the three .m3g worlds, rendered by the 3D kit under qemu-arm.

  m3g_worlds_bench.py --kit m3g_bench --plugin libzelk_insn_count.so --media DIR
      for skaterboy, pogoroo and swerve: each file's World animated 33 ms a frame and rendered
      into a 176 x 208 surface by m3g_bench; the instructions of frames 3 to 6 (a run of six
      frames minus a run of two, over four), counted by the qemu plugin, so they repeat.
"""
import argparse
import os
import subprocess
import sys
import tempfile


def count(args, work, scene, frames):
    """Guest instructions of a run of m3g_bench over the first `frames` frames of the scene."""
    out = os.path.join(work, "count.txt")
    p = subprocess.run(["qemu-arm", "-plugin", "%s,out=%s" % (args.plugin, out), args.kit, scene, str(frames)],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=1800)
    if p.returncode != 0:
        sys.exit("m3g_bench %s failed:\n%s" % (scene, p.stdout[-2000:]))
    with open(out) as f:
        return int(f.read().strip())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--kit", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--media", required=True)
    args = p.parse_args()
    print("%-12s %16s" % ("world", "insns a frame"))
    with tempfile.TemporaryDirectory() as work:
        for world in ("skaterboy", "pogoroo", "swerve"):
            scene = os.path.join(args.media, world + ".m3g")
            per = (count(args, work, scene, 6) - count(args, work, scene, 2)) / 4.0
            print("%-12s %16.0f" % (world, per))


if __name__ == "__main__":
    main()
