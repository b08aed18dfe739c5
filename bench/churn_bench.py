#!/usr/bin/env python3
"""What the runtime keeps beside the Java heap for exceptions, Throwables, locks, threads and
launches from the manager: the process's peak size and guest instructions, under qemu-arm.

  churn_bench.py --exe zelk --vm zelk_vmtests --plugin libzelk_insn_count.so --jar churnsuite.jar
                 --wtk WTK_FOLDER [--runs 3] [--launches 10 40] [--count 10000] [--threads 2000]
      peak size: the peak resident size of the qemu-arm process (its VmHWM, from wait4), the
      C heap report of the test builds on:
        - the suite of tests/suites/churnsuite installed into a fresh data root by the real
          executable, its MIDlet Churn throwing 100,000 exceptions and catching each six frames
          up, then (installed again) making 100,000 Throwables it never throws, each against
          its MIDlet Quiet, which runs the same code without them; both pass the same small
          arrays through the whole Java heap first, so that they touch the same heap pages;
        - the manager launching the WTK's TilePuzzle and leaving it by its Exit command, the
          fewer and the more --launches times in one process: the difference over the
          launches between, with the C heap in use each launch leaves;
        medians over --runs runs of each.
      guest instructions: the start class com.zelk.vmtests.ChurnBench of the in-VM test image,
      counted by the qemu plugin as a run of 2n operations minus a run of n, over n: an
      exception thrown and caught six frames up, a Throwable made there and not thrown, each
      against six calls that return; a lock entered and left while the other of two threads
      holds it, against the two threads yielding alone; a thread started and joined.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

import guest_count

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests"))
import heap_report  # noqa: E402
import zelk_runs  # noqa: E402

# The suite's rows: what Churn does in each, and its attribute counts.
PEAK_ROWS = [("100,000 exceptions thrown and caught six frames up", {"throws": 100000}),
             ("100,000 Throwables made six frames deep, not thrown", {"throwables": 100000})]
# The start class's kinds: (kind, what one operation is, the kind it is measured against).
KINDS = [("calls", "six calls that return (the loop the exceptions are measured against)", None),
         ("throw", "an exception thrown and caught six frames up", "calls"),
         ("make", "a Throwable made six frames deep, not thrown", "calls"),
         ("yields", "a yield of one of two threads (the loop the lock is measured against)", None),
         ("lock", "a lock entered and left while the other thread holds it", "yields"),
         ("threads", "a thread started and joined", None)]


def measured(z, args, script=None):
    """One run of the executable with args (and an input script of lines) to its end: (output,
    peak resident KB of the process). A failed run ends the script."""
    log = os.path.join(z.work, "run.txt")
    with open(log, "w") as f:
        p = subprocess.Popen([z.emulator, z.exe] + args, env=z._env(script, None), cwd=z.cwd, stdout=f,
                             stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(p.pid, 0)
    with open(log) as f:
        out = f.read()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("zelk %s failed:\n%s" % (" ".join(args), out[-2000:]))
    return out, usage.ru_maxrss


def churn_row(z, jar, counts, runs):
    """Medians of the peak MB and the last C heap figure of Quiet and of Churn, with Churn's
    counts installed."""
    attributes = heap_report.churn_attributes(**counts)
    z.lay_down(jar, "churnsuite", attributes)
    status, out = z.install("file:///suites/churnsuite.jad", timeout=600, label="install")
    if status != 0 or "storage number 0" not in out:
        sys.exit("the churn suite was not installed as storage number 0")
    peaks = {heap_report.QUIET: [], heap_report.CHURN: []}
    heaps = {heap_report.QUIET: [], heap_report.CHURN: []}
    for _ in range(runs):
        for midlet in (heap_report.QUIET, heap_report.CHURN):
            out, kb = measured(z, [heap_report.HEAP_REPORT, "-run", "0", "-midletNum", str(midlet)])
            stops = heap_report.stop_figures(out)
            if not stops:
                sys.exit("MIDlet %d reported no C heap figure:\n%s" % (midlet, out[-2000:]))
            peaks[midlet].append(kb / 1024.0)
            heaps[midlet].append(stops[-1] / 1048576.0)
    return [statistics.median(v[m]) for v in (peaks, heaps) for m in (heap_report.QUIET, heap_report.CHURN)]


def peak_per_churn(work, exe, jar, runs):
    """Prints the peak size and C heap of each churn row against the quiet run, each row in a
    fresh data root below work."""
    for i, (what, counts) in enumerate(PEAK_ROWS):
        z = zelk_runs.Zelk("qemu-arm", exe, os.path.join(work, "churn-%d" % i))
        quiet, churn, quiet_heap, churn_heap = churn_row(z, jar, counts, runs)
        print("  %s: %+.1f MB peak (%.1f MB, without %.1f MB); C heap in use at the end %+.1f MB"
              % (what, churn - quiet, churn, quiet, churn_heap - quiet_heap))


def launches(z, wtk, counts, runs):
    """Prints the peak size and C heap a launch from the manager adds, between the fewer and the
    more launches of counts."""
    for f in ("Games.jad", "Games.jar"):
        shutil.copy(os.path.join(wtk, f), os.path.join(z.suites, f))
    status, out = z.install("file:///suites/Games.jad", timeout=600, label="install Games")
    if status != 0:
        sys.exit("Games was not installed")
    few, many = sorted(counts)
    peaks = {few: [], many: []}
    heaps = {few: [], many: []}
    for _ in range(runs):
        for n in (few, many):
            out, kb = measured(z, [heap_report.HEAP_REPORT, "-Dcom.zelk.ams.trace=1"], heap_report.launch_script(n))
            figures = heap_report.launch_figures(out)
            if len(figures) != n:
                sys.exit("%d launches reported %d C heap figures:\n%s" % (n, len(figures), out[-2000:]))
            peaks[n].append(kb / 1024.0)
            heaps[n].append(figures[-1] / 1024.0)
    p_few, p_many = statistics.median(peaks[few]), statistics.median(peaks[many])
    h_few, h_many = statistics.median(heaps[few]), statistics.median(heaps[many])
    peak_kb, heap_kb = (p_many - p_few) * 1024 / (many - few), (h_many - h_few) / (many - few)
    print("  a launch from the manager (TilePuzzle, left by Exit): %+.0f KB peak a launch (%.1f MB after %d, %.1f MB "
          "after %d); C heap in use %+.0f KB a launch" % (peak_kb, p_many, many, p_few, few, heap_kb))


def instructions(vm, plugin, count, threads, work):
    """Prints the guest instructions of one operation of each kind, and over its baseline."""
    env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "vmroot"), ZELK_SCREEN="headless")
    os.makedirs(env["ZELK_DATA_ROOT"], exist_ok=True)
    per = {}
    for kind, what, against in KINDS:
        n = threads if kind == "threads" else count

        def command(k, kind=kind):
            """The run of k operations of the kind."""
            return [vm, "-Dcom.zelk.vm.startClass=com.zelk.vmtests.ChurnBench", kind, k]

        out, _ = guest_count.run(command(n), work, env=env)
        if not re.search(r"churn bench %s: %d of %d" % (kind, n, n), out):
            sys.exit("the %s run did not do its work:\n%s" % (kind, out[-2000:]))
        per[kind] = guest_count.per_unit(command, n, work, plugin, env)
        over = "" if against is None else " (%.0f over %s)" % (per[kind] - per[against], against)
        print("  %-72s %8.0f%s" % (what + ":", per[kind], over))


def main():
    """Runs the peak-size rows, the launches and the instruction counts, and prints them."""
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--vm", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--jar", required=True)
    p.add_argument("--wtk", required=True)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--launches", type=int, nargs=2, default=[10, 40])
    p.add_argument("--count", type=int, default=10000)
    p.add_argument("--threads", type=int, default=2000)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        print("peak process size (qemu-arm, resident), medians of %d runs:" % args.runs)
        peak_per_churn(work, args.exe, args.jar, args.runs)
        launches(zelk_runs.Zelk("qemu-arm", args.exe, os.path.join(work, "launches")), args.wtk, args.launches,
                 args.runs)
        print("guest instructions an operation:")
        instructions(args.vm, args.plugin, args.count, args.threads, work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
