#!/usr/bin/env python3
"""Install time and peak heap of each suite of a folder of descriptors (the WTK's) under qemu-arm.

  install_bench.py --exe zelk --suites DIR [--jar JAR=MIDLET_CLASS]... [--plugin libzelk_insn_count.so]
                   [--runs 3] [--heap] [--screens] [--only NAME]...
      lays each suite's descriptor and JAR into a fresh data root and installs it with the real
      executable (`-install file:///suites/<name>.jad -force`: download from the file, checks,
      the compile to its code image, commit). For each suite: the median time of the runs by
      the clock and, with the plugin, the guest instructions of one install, which stay the
      same from run to run. A suite the installer refuses is reported with its reason.
      With --heap, also the install's peak heap: the smallest heap limit
      (-Dcom.zelk.vm.heapLimit, in steps of HEAP_STEP_KB) under which the install still
      succeeds, found by bisection, beside the sizes of the suite's JAR and code image, so that
      a peak that grows with the suite's code shows.
      Each --jar is a suite of our own without a descriptor (the generated large suite): it is
      laid down with one, its one MIDlet the given class, and measured after the folder's.
      With --screens, each install goes through the manager's screens instead, headless
      (`-ginstall file:///suites/<name>.jad -force -manage`, an input script waiting for the
      suite in the manager's list, then closing the window), so the compile reports to the
      install screens, whose gauge follows it; such a run waits for the screen by polling it,
      so its count moves by a little from run to run: the median of --runs counted runs.
      Each --only names a suite (the file name without ".jad", or a --jar's) to measure alone.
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests"))
import zelk_runs  # noqa: E402  (lays a suite of our own down with its descriptor)


HEAP_STEP_KB = 32
# How long an install through the screens may take before its suite shows in the list: a
# refused suite's run ends after it, its script failed.
SCREENS_WAIT_MS = 120000
HEAP_MAX_KB = 32768


def install(args, jad, work, count, limit_kb=None):
    """One install into a fresh data root: (seconds, guest instructions or None, failure or None)."""
    root = os.path.join(work, "root")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "suites"))
    folder, jad = os.path.split(jad)
    base = os.path.splitext(jad)[0]
    shutil.copy(os.path.join(folder, jad), os.path.join(root, "suites"))
    if os.path.exists(os.path.join(folder, base + ".jar")):
        shutil.copy(os.path.join(folder, base + ".jar"), os.path.join(root, "suites"))
    count_file = os.path.join(work, "count.txt")
    cmd = ["qemu-arm"]
    if count:
        cmd += ["-plugin", "%s,out=%s" % (args.plugin, count_file)]
    cmd += [args.exe]
    if limit_kb is not None:
        cmd += ["-Dcom.zelk.vm.heapLimit=%dK" % limit_kb]
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(work, "home"), ZELK_SCREEN="headless")
    env.pop("ZELK_INPUT_SCRIPT", None)
    if args.screens:
        cmd += ["-ginstall", "file:///suites/" + jad, "-force", "-manage"]
        env["ZELK_INPUT_SCRIPT"] = screens_script(work, os.path.join(folder, jad))
    else:
        cmd += ["-install", "file:///suites/" + jad, "-force"]
    start = time.monotonic()
    out = subprocess.run(cmd, env=env, cwd=work, timeout=1800, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, errors="replace").stdout
    seconds = time.monotonic() - start
    if args.screens and not suite_stored(root):
        return seconds, None, "no suite installed through the screens: " + out.strip()[-300:]
    m = re.search(r"Install of \S+ (failed|stopped): ([^\n]*)", out)
    if m is None and (not os.path.isdir(os.path.join(root, "Windows")) or "Exception" in out):
        return seconds, None, "no install: " + out.strip()[-300:]
    insns = None
    if count and os.path.exists(count_file):
        with open(count_file) as f:
            insns = int(f.read().strip())
    return seconds, insns, (m.group(2) if m else None)


def screens_script(work, jad):
    """An input script that waits for the suite of jad (its MIDlet-Name) in the manager's list
    after its install through the screens, then closes the window; its path."""
    name = None
    with open(jad, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("MIDlet-Name:"):
                name = line.split(":", 1)[1].strip()
    path = os.path.join(work, "screens.txt")
    with open(path, "w") as f:
        f.write("wait-text %d ]%s\nclose\n" % (SCREENS_WAIT_MS, name))
    return path


def suite_stored(root):
    """Whether an install left a suite in the data root's suite storage."""
    for _, _, files in os.walk(os.path.join(root, "Windows")):
        if any(re.match(r"s\d+_suite\.utf$", f) for f in files):
            return True
    return False


def installs(args, jad, work, limit_kb):
    """Whether the install succeeds under a heap limit of limit_kb."""
    try:
        return install(args, jad, work, False, limit_kb)[2] is None
    except subprocess.TimeoutExpired:
        return False


def peak_heap_kb(args, jad, work):
    """The smallest heap limit (KB, a multiple of HEAP_STEP_KB) the install succeeds under, or None."""
    if not installs(args, jad, work, HEAP_MAX_KB):
        return None
    low, high = 0, HEAP_MAX_KB // HEAP_STEP_KB
    while high - low > 1:
        mid = (low + high) // 2
        if installs(args, jad, work, mid * HEAP_STEP_KB):
            high = mid
        else:
            low = mid
    return high * HEAP_STEP_KB


def counted(args, jad, work):
    """The guest instructions of an install: of one, or the median of --runs through the screens."""
    counts = [install(args, jad, work, True)[1] for _ in range(args.runs if args.screens else 1)]
    counts = [n for n in counts if n is not None]
    return int(statistics.median(counts)) if counts else None


def image_size(work, jad):
    """Bytes of the code image the last install left in the data root, or None."""
    for top, _, files in os.walk(os.path.join(work, "root")):
        for f in files:
            if f.endswith(".obj"):
                return os.path.getsize(os.path.join(top, f))
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--suites", required=True)
    p.add_argument("--plugin")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--heap", action="store_true", help="also find each install's peak heap")
    p.add_argument("--jar", action="append", default=[], help="JAR=MIDLET_CLASS: a suite without a descriptor")
    p.add_argument("--screens", action="store_true", help="install through the manager's screens")
    p.add_argument("--only", action="append", default=[], help="measure only the suite of this name (repeatable)")
    args = p.parse_args()
    args.exe = os.path.abspath(args.exe)
    if args.plugin:
        args.plugin = os.path.abspath(args.plugin)
    jads = sorted(os.path.join(args.suites, f) for f in os.listdir(args.suites) if f.lower().endswith(".jad"))
    own = tempfile.TemporaryDirectory()
    for spec in args.jar:
        jar, midlet = spec.split("=")
        stem = os.path.splitext(os.path.basename(jar))[0]
        attributes = zelk_runs.suite_attributes(stem, ["%s, , %s" % (stem, midlet)])
        jads.append(zelk_runs.lay_down_suite(own.name, jar, stem, attributes))
    if args.only:
        jads = [j for j in jads if os.path.splitext(os.path.basename(j))[0] in args.only]
    print("%-16s %10s %16s %s %s" % ("suite", "median s", "guest insns",
                                     "%10s %10s %12s" % ("jar KB", "image KB", "peak heap KB") if args.heap else "",
                                     "(runs by the clock, then %s)" % ("the median of as many counted"
                                                                         if args.screens else "one counted")))
    with tempfile.TemporaryDirectory() as work:
        for jad in jads:
            times = []
            failure = None
            for _ in range(args.runs):
                seconds, _, failure = install(args, jad, work, False)
                times.append(seconds)
            insns = counted(args, jad, work) if args.plugin else None
            line = "%-16s %10.2f %16s" % (os.path.splitext(os.path.basename(jad))[0], statistics.median(times),
                                          "%d" % insns if insns is not None else "-")
            if args.heap:
                image = image_size(work, jad)
                jar = os.path.splitext(jad)[0] + ".jar"
                peak = peak_heap_kb(args, jad, work)
                line += " %10d %10s %12s" % (os.path.getsize(jar) // 1024 if os.path.exists(jar) else 0,
                                            "%d" % (image // 1024) if image is not None else "-",
                                            "%d" % peak if peak is not None else "-")
            if failure:
                line += "  refused: " + failure
            print(line)
            sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
