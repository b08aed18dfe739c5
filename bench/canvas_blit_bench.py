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
import os
import tempfile

import guest_count

KINDS = (("memcpy", "memcpy of the screen's bytes"),
         ("blit", "BitBlt, whole screen"),
         ("stretch", "StretchBlt, quarter picture doubled"),
         ("flush", "GetDC + BitBlt + ReleaseDC (presents)"))


def main():
    args = guest_count.options("--count", 20)
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "root"))
        os.makedirs(env["ZELK_DATA_ROOT"])
        per = {}
        for kind, _ in KINDS:
            per[kind] = guest_count.per_unit(lambda n: [args.bench, kind, n], args.count, work, args.plugin, env)
        out, _ = guest_count.run([args.bench, "time", max(1, args.count // 2)], work, env=env)
        seconds = guest_count.times(out)
    print("%-40s %14s %8s %12s %8s" % ("240x320 RGB565, one of", "guest insns", "x memcpy", "time (us)", "x memcpy"))
    for kind, label in KINDS:
        t = seconds.get(kind, 0.0)
        print("%-40s %14.0f %8.2f %12.1f %8.2f" % (label, per[kind], per[kind] / per["memcpy"],
                                                    t * 1e6, guest_count.ratio(t, seconds.get("memcpy"))))


if __name__ == "__main__":
    main()
