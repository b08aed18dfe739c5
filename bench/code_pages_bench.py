#!/usr/bin/env python3
"""Writes a program makes near compiled code, in wall time and process size under qemu-arm.

  code_pages_bench.py --exe zelk --jar pagesuite.jar [--writes 40000000] [--paints 2000]
                      [--many-paints 20000] [--runs 3]
      installs the suite of tests/suites/pagesuite into a fresh data root with the real
      executable, then runs it headless from the code image the install left:
        - MIDlet Writes: in one run, --writes writes of a static of the MIDlet's own class from
          its own method, as many spread over eight classes each writing its own static, as
          many of an instance field; the figures are the wall times of the two static loops as
          times the field loop's (medians over --runs runs);
        - MIDlets Paints and ManyPaints: a Canvas painted --paints and --many-paints times,
          each paint adding one to a static; the figure is the peak resident size of the
          qemu-arm process after the many paints less after the few (medians over --runs).
      Guest instructions cannot see what these cost: a write to a page that holds translated
      code is a trap of the emulator, which then throws away and later translates again all
      code of that page, and its buffer of translations grows with every round. Times move
      with the machine's load; both loops of a ratio run in the same process.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests"))
import zelk_runs  # noqa: E402

MIDLETS = ["Writes, , zelk.pagesuite.Writes", "Paints, , zelk.pagesuite.Paints",
           "ManyPaints, , zelk.pagesuite.ManyPaints"]


def measured(z, midlet):
    """One run of MIDlet number midlet to its end: (output, peak resident KB of the process)."""
    log = os.path.join(z.work, "run.txt")
    with open(log, "w") as f:
        p = subprocess.Popen([z.emulator, z.exe, "-run", "0", "-midletNum", str(midlet)], env=z._env(None, None),
                             cwd=z.cwd, stdout=f, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
    with open(log) as f:
        out = f.read()
    if p.returncode != 0:
        sys.exit("MIDlet %d failed (%d):\n%s" % (midlet, p.returncode, out[-2000:]))
    return out, usage.ru_maxrss


def writes(z, runs):
    """Medians of (own static / field, eight classes' statics / field, field ms)."""
    own, eight, field = [], [], []
    for _ in range(runs):
        out, _ = measured(z, 1)
        m = re.search(r"own static (\d+) ms, \d+ classes' statics (\d+) ms, field (\d+) ms", out)
        if not m:
            sys.exit("Writes printed no times:\n%s" % out[-2000:])
        a, b, f = (int(v) for v in m.groups())
        print("  run: own static %d ms, eight classes' statics %d ms, field %d ms" % (a, b, f))
        own.append(a / max(f, 1))
        eight.append(b / max(f, 1))
        field.append(f)
    return statistics.median(own), statistics.median(eight), statistics.median(field)


def paints(z, runs):
    """Medians of the peak resident MB after the few paints and after the many."""
    few, many = [], []
    for _ in range(runs):
        for midlet, into in ((2, few), (3, many)):
            out, kb = measured(z, midlet)
            m = re.search(r"paints (\d+) in (\d+) ms", out)
            if not m:
                sys.exit("MIDlet %d printed no paint count:\n%s" % (midlet, out[-2000:]))
            print("  run: %s paints in %s ms, peak %.1f MB" % (m.group(1), m.group(2), kb / 1024.0))
            into.append(kb / 1024.0)
    return statistics.median(few), statistics.median(many)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--jar", required=True)
    p.add_argument("--writes", type=int, default=40000000)
    p.add_argument("--paints", type=int, default=2000)
    p.add_argument("--many-paints", type=int, default=20000)
    p.add_argument("--runs", type=int, default=3)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        z = zelk_runs.Zelk("qemu-arm", args.exe, work)
        attributes = zelk_runs.suite_attributes("Page Suite", MIDLETS, more=[
            ("Pages-Writes", str(args.writes)), ("Pages-Paints", str(args.paints)),
            ("Pages-Many-Paints", str(args.many_paints))])
        z.lay_down(args.jar, "pagesuite", attributes)
        status, out = z.install("file:///suites/pagesuite.jad", timeout=600, label="install")
        if status != 0 or "storage number 0" not in out:
            sys.exit("the suite was not installed as storage number 0")
        own, eight, field = writes(z, args.runs)
        few, many = paints(z, args.runs)
    print("writes of statics: own class's %.2f times the field loop, eight classes' %.2f (field loop %d ms for "
          "%d writes; goal: at most 1.5)" % (own, eight, field, args.writes))
    print("peak process size: %.1f MB after %d paints, %.1f MB after %d: %.1f MB more (goal: within 5)"
          % (few, args.paints, many, args.many_paints, many - few))
    return 0


if __name__ == "__main__":
    sys.exit(main())
