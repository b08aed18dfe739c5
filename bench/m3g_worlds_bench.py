#!/usr/bin/env python3
"""Guest instructions a frame of the three .m3g worlds, rendered by the 3D kit under qemu-arm.

  m3g_worlds_bench.py --kit m3g_bench --plugin libzelk_insn_count.so --media DIR
      for skaterboy, pogoroo and swerve: each file's World animated 33 ms a frame and rendered
      into a 176 x 208 surface by m3g_bench; the instructions of frames 3 to 6 (a run of six
      frames minus a run of two, over four), counted by the qemu plugin, so they repeat.
"""
import argparse
import os
import tempfile

import guest_count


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
            _, two = guest_count.run([args.kit, scene, 2], work, args.plugin)
            _, six = guest_count.run([args.kit, scene, 6], work, args.plugin)
            per = (six - two) / 4.0
            print("%-12s %16.0f" % (world, per))


if __name__ == "__main__":
    main()
