#!/usr/bin/env python3
"""The Canvas copy to the screen and the GUI's fills against memcpy and memset, under qemu-arm.

  canvas_blit_bench.py --bench canvas_blit_bench --plugin libzelk_insn_count.so [--count 20]
      For each kind (memcpy of the 153,600 bytes of a 240x320 RGB565 screen, the whole-screen
      BitBlt to a window, a StretchBlt doubling a quarter-size picture to it, GetDC, BitBlt
      and ReleaseDC presenting to the headless screen, the whole flush as a game makes it
      through the form window, a memset of the same bytes and a FillRect of a whole 240x320
      surface) the guest instructions of one, counted by the qemu plugin as a run of 2n minus
      a run of n so that start-up drops out (the window system is on the virtual clock, so the
      count repeats), and the time of one (best of interleaved rounds); each copy with its
      ratio to memcpy, the fill with its ratio to memset.
"""
import os
import tempfile

import guest_count

# (kind, label, the kind it is measured against)
KINDS = (("memcpy", "memcpy of the screen's bytes", "memcpy"),
         ("blit", "BitBlt, whole screen", "memcpy"),
         ("stretch", "StretchBlt, quarter picture doubled", "memcpy"),
         ("flush", "GetDC + BitBlt + ReleaseDC (presents)", "memcpy"),
         ("canvasflush", "Canvas flush through the form window", "memcpy"),
         ("memset", "memset of the screen's bytes", "memset"),
         ("fill", "FillRect, whole 240x320 surface", "memset"))


def main():
    args = guest_count.options("--count", 20)
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "root"))
        os.makedirs(env["ZELK_DATA_ROOT"])
        per = {}
        for kind, _, _ in KINDS:
            per[kind] = guest_count.per_unit(lambda n: [args.bench, kind, n], args.count, work, args.plugin, env)
        out, _ = guest_count.run([args.bench, "time", max(1, args.count // 2)], work, env=env)
        seconds = guest_count.times(out)
    print("%-40s %14s %8s %12s %8s" % ("240x320 RGB565, one of", "guest insns", "ratio", "time (us)", "ratio"))
    for kind, label, base in KINDS:
        t = seconds.get(kind, 0.0)
        print("%-40s %14.0f %8.2f %12.1f %8.2f  x %s" % (label, per[kind], per[kind] / per[base],
                                                          t * 1e6, guest_count.ratio(t, seconds.get(base)), base))


if __name__ == "__main__":
    main()
