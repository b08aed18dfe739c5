#!/usr/bin/env python3
"""Screens of the WTK's UIDemo left alone, in guest instructions a second.

  uidemo_bench.py --exe zelk --suites DIR --plugin libzelk_insn_count.so [--idle 30] [--runs 3]
      installs UIDemo.jad from DIR into a fresh data root with the real executable, then runs
      its Gauge MIDlet (a form of four gauges, two of them indefinite and animated) and its
      Ticker MIDlet (a list under a scrolling ticker) on the headless screen from an input
      script that only waits and closes the window, under qemu-arm with the counting plugin of
      bench/kernels: a run six seconds long (start-up and the screen's first paint) and one six
      plus --idle seconds long, whose difference over --idle is what the screen costs a second
      while nobody touches it. The runtime runs on the real clock, so the figures move a
      little from run to run: each is the median of --runs. There is no memcpy or plain-loop
      twin of an idle screen, so the figures stand alone, beside the targets they are held to.
"""
import argparse
import os
import statistics
import sys
import tempfile

from worm_bench import install_fresh, run_zelk

FIRST_MS = 6000
# MIDlet number in UIDemo.jad, the title the screen shows, and the most a second may cost.
SCREENS = [("Gauge", 3, "Gauge Demo", 1.0e6), ("Ticker", 10, "Ticker Demo", 0.5e6)]


def shown(args, root, work, midlet, ms):
    """Guest instructions of a MIDlet launched, left alone for ms and closed."""
    script = "sleep %d\nclose\n" % ms
    _, insns = run_zelk(args, root, work, ["-run", "0", "-midletNum", str(midlet)], "headless", script, args.plugin)
    return insns


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--suites", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--idle", type=int, default=30, help="seconds measured after the first six")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--only", choices=[s[0] for s in SCREENS], help="measure one screen")
    args = p.parse_args()
    args.exe, args.plugin = os.path.abspath(args.exe), os.path.abspath(args.plugin)
    results = []
    with tempfile.TemporaryDirectory() as work:
        root = install_fresh(args, work, "UIDemo")
        for name, midlet, title, target in SCREENS:
            if args.only and args.only != name:
                continue
            first, longer = [], []
            for _ in range(args.runs):
                first.append(shown(args, root, work, midlet, FIRST_MS))
                longer.append(shown(args, root, work, midlet, FIRST_MS + args.idle * 1000))
            per_second = statistics.median([(b - a) / float(args.idle) for a, b in zip(first, longer)])
            results.append((name, title, target, per_second, first, longer))
    print("UIDemo screens left alone, headless (guest instructions a second, median of %d runs)" % args.runs)
    for name, title, target, per_second, first, longer in results:
        print("  %-7s (%s): %12.0f   target %.1f M, %s   (runs of %d s more: %s; first six seconds: %s)" %
              (name, title, per_second, target / 1e6, "met" if per_second <= target else "NOT met", args.idle,
               ", ".join("%.2f M" % ((b - a) / 1e6) for a, b in zip(first, longer)),
               ", ".join("%.1f M" % (v / 1e6) for v in first)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
