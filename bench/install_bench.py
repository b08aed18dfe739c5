#!/usr/bin/env python3
"""Install time of each suite of a folder of descriptors (the WTK's) under qemu-arm.

  install_bench.py --exe zelk --suites DIR [--plugin libzelk_insn_count.so] [--runs 3]
      lays each suite's descriptor and JAR into a fresh data root and installs it with the real
      executable (`-install file:///suites/<name>.jad -force`: download from the file, checks,
      the compile to its code image, commit). For each suite: the median time of the runs by
      the clock and, with the plugin, the guest instructions of one install, which stay the
      same from run to run. A suite the installer refuses is reported with its reason.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def install(args, jad, work, count):
    """One install into a fresh data root: (seconds, guest instructions or None, failure or None)."""
    root = os.path.join(work, "root")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "suites"))
    base = os.path.splitext(jad)[0]
    shutil.copy(os.path.join(args.suites, jad), os.path.join(root, "suites"))
    if os.path.exists(os.path.join(args.suites, base + ".jar")):
        shutil.copy(os.path.join(args.suites, base + ".jar"), os.path.join(root, "suites"))
    count_file = os.path.join(work, "count.txt")
    cmd = ["qemu-arm"]
    if count:
        cmd += ["-plugin", "%s,out=%s" % (args.plugin, count_file)]
    cmd += [args.exe, "-install", "file:///suites/" + jad, "-force"]
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(work, "home"), ZELK_SCREEN="headless")
    env.pop("ZELK_INPUT_SCRIPT", None)
    start = time.monotonic()
    out = subprocess.run(cmd, env=env, cwd=work, timeout=1800, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, errors="replace").stdout
    seconds = time.monotonic() - start
    m = re.search(r"Install of \S+ (failed|stopped): ([^\n]*)", out)
    if m is None and (not os.path.isdir(os.path.join(root, "Windows")) or "Exception" in out):
        return seconds, None, "no install: " + out.strip()[-300:]
    insns = None
    if count and os.path.exists(count_file):
        with open(count_file) as f:
            insns = int(f.read().strip())
    return seconds, insns, (m.group(2) if m else None)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--suites", required=True)
    p.add_argument("--plugin")
    p.add_argument("--runs", type=int, default=3)
    args = p.parse_args()
    args.exe = os.path.abspath(args.exe)
    if args.plugin:
        args.plugin = os.path.abspath(args.plugin)
    jads = sorted(f for f in os.listdir(args.suites) if f.lower().endswith(".jad"))
    print("%-16s %10s %16s  %s" % ("suite", "median s", "guest insns", "(runs by the clock, then one counted)"))
    with tempfile.TemporaryDirectory() as work:
        for jad in jads:
            times = []
            failure = None
            for _ in range(args.runs):
                seconds, _, failure = install(args, jad, work, False)
                times.append(seconds)
            insns = install(args, jad, work, True)[1] if args.plugin else None
            line = "%-16s %10.2f %16s" % (os.path.splitext(jad)[0], statistics.median(times),
                                          "%d" % insns if insns is not None else "-")
            if failure:
                line += "  refused: " + failure
            print(line)
            sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
