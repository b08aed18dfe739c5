#!/usr/bin/env python3
"""The flush of a whole-screen GameCanvas frame beyond the game's drawing, in guest
instructions against a memcpy of the screen, on a clock the bench moves.

  gameflush_bench.py --vm zelk_vmtests --blit canvas_blit_bench --plugin libzelk_insn_count.so
                     [--frames 200]
      runs the start class com.zelk.vmtests.GameFlushBench of the in-VM test image on the
      headless screen for each kind: "draw" (a full-screen GameCanvas fills its whole buffer
      each frame), "sent" (and flushes it 40 ms after the last copy: copied at once) and "held"
      (and flushes it 20 ms after the last copy: held back, then the refresh the UI timer's
      event makes 20 ms later). The 40 ms rule reads a clock the start class moves, so a run
      repeats its instructions; a kind's figure a frame is a run of 2n frames minus a run of n.
      Prints each kind a frame, and "sent" and "held" beyond "draw" as times a memcpy of
      240x320 RGB565 (153,600 bytes, counted by canvas_blit_bench in the same way).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

import guest_count

KINDS = ("draw", "sent", "held")


def run(args, kind, frames, work):
    """Guest instructions of one run of frames of the kind."""
    count_file = os.path.join(work, "count.txt")
    cmd = ["qemu-arm", "-plugin", "%s,out=%s" % (args.plugin, count_file), args.vm,
           "-Dcom.zelk.vm.startClass=com.zelk.vmtests.GameFlushBench", str(frames), kind]
    env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "root"), ZELK_SCREEN="headless",
               ZELK_SCREEN_SIZE="240x320")
    env.pop("ZELK_INPUT_SCRIPT", None)
    out = subprocess.run(cmd, env=env, timeout=1800, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, errors="replace").stdout
    if not re.search(r"frames %d %s 240x320" % (frames, kind), out):
        sys.exit("GameFlushBench %d %s said:\n%s" % (frames, kind, out[-2000:]))
    with open(count_file) as f:
        return int(f.read().strip())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vm", required=True)
    p.add_argument("--blit", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--frames", type=int, default=200)
    args = p.parse_args()
    per_frame = {}
    with tempfile.TemporaryDirectory() as work:
        for kind in KINDS:
            one = run(args, kind, args.frames, work)
            two = run(args, kind, 2 * args.frames, work)
            per_frame[kind] = (two - one) / float(args.frames)
        env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "blit-root"))
        os.makedirs(env["ZELK_DATA_ROOT"], exist_ok=True)
        copy = guest_count.per_unit(lambda n: [args.blit, "memcpy", n], 20, work, args.plugin, env)
    print("Whole-screen GameCanvas frame (guest instructions a frame, %d frames more)" % args.frames)
    print("  memcpy of the screen's 153,600 bytes: %.0f" % copy)
    for kind in KINDS:
        print("  %-5s %10.0f" % (kind, per_frame[kind]))
    for kind in ("sent", "held"):
        beyond = per_frame[kind] - per_frame["draw"]
        print("  %s flush beyond the drawing: %.0f, %.2f times memcpy" % (kind, beyond, beyond / copy))
    return 0


if __name__ == "__main__":
    sys.exit(main())
