"""The installer's memory measurement with the real executable: "-install ... -force
-memInstall" of the WTK's FPDemo prints the measurement's lines before the compile. The lines
are replayed against the search they describe (each trial's limit from the previous one and
the blocks held or given back, the estimate from the last passed limit and the heap figures),
so every number must agree with the others; then the install must still succeed. Under a heap
limit too small for the compile the first trial fails, the estimate fails and the install ends
with reason 66, leaving nothing behind. Without the option nothing is measured.
Usage: install_memory_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import zelk_runs  # noqa: E402

BLOCK = 16384


def replay(lines):
    """Checks the measurement's lines against its search; (problems, best limit in blocks)."""
    problems = []
    it = iter(lines)

    def take(pattern, what):
        line = next(it, None)
        m = re.fullmatch(pattern, line) if line is not None else None
        if m is None:
            problems.append("expected %s, got %r" % (what, line))
            raise StopIteration
        return m

    best = 0
    figures = {}
    try:
        take(r"Preparing for memory efficiency measurements\. Please wait\.", "the opening line")
        total = int(take(r" - Total memory: (\d+) bytes", "the total").group(1))
        free = int(take(r" - Free memory: (\d+) bytes", "the free memory").group(1))
        used = int(take(r" - Memory used by the system: (\d+) bytes", "the system's use").group(1))
        figures.update(total=total, free=free, used=used)
        if total <= 0 or total % BLOCK or free <= 0 or used <= 0 or not 0 <= free + used - total < BLOCK:
            problems.append("heap figures disagree: total %d, free %d, used %d" % (total, free, used))
        t = total // BLOCK
        limit, step, searching = t, (t + 1) // 2, True
        while searching:
            tried = int(take(r"Trying to run precompilation with limited heap size of (\d+) bytes\.\.\.", "a trial")
                        .group(1))
            if tried != limit * BLOCK:
                problems.append("trial at %d bytes, the search is at %d" % (tried, limit * BLOCK))
            result = take(r"Precompilation (passed|failed)\.", "the trial's result").group(1)
            if result == "passed":
                best = limit
                if step > 0:
                    take(r"  allocating %d blocks \(%d bytes\)\." % (step, step * BLOCK), "the blocks held")
                    k = step
                    line = next(it)
                    m = re.fullmatch(r"  only (\d+) blocks \((\d+) bytes\) could be allocated\.", line)
                    if m:
                        k = int(m.group(1))
                        if k >= step or int(m.group(2)) != k * BLOCK:
                            problems.append("bad short allocation: %r" % line)
                        line = next(it)
                    limit -= k
                    it = push_back(line, it)
            else:
                if step > 0:
                    take(r"  freeing %d blocks \(%d bytes\)\." % (step, step * BLOCK), "the blocks given back")
                    line = next(it)
                    if line == "Cannot free any blocks. Aborting measurements.":
                        break
                    k = step
                    m = re.fullmatch(r"  only (\d+) blocks \((\d+) bytes\) could be freed\.", line)
                    if m:
                        k = int(m.group(1))
                        if not 0 < k < step or int(m.group(2)) != k * BLOCK:
                            problems.append("bad short release: %r" % line)
                        line = next(it)
                    it = push_back(line, it)
                    limit += k
                    if limit > t:
                        searching = False
            if step == 0:
                searching = False
            else:
                step = 0 if step == 1 else (step + 1) // 2
        if best > 0:
            take(r"Estimated limited heap size: %d Kbytes\." % (best * 16), "the estimate of %d blocks" % best)
            extra = (free + best * BLOCK - (free + used)) // 1024
            figures["extra"] = extra
            take(r"Additional memory consumption for compiling: %d Kbytes\." % extra, "the compile's use %d" % extra)
        else:
            take(r"Limited heap size estimation failed\.", "the failed estimate")
        take(r"Memory efficiency measurements done\.", "the closing line")
    except StopIteration:
        pass
    rest = list(it)
    if rest:
        problems.append("lines after the measurement: %r" % rest)
    return problems, best, figures


def push_back(line, it):
    """An iterator that yields line and then the rest of it."""
    yield line
    yield from it


def main():
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.CheckedZelk(emulator, exe, work)
    expect = z.expect

    def zelk(name, args):
        """A run on the data root of its own called name (FPDemo laid down in it at its first
        use); (exit status, the Java lines without their prefix, the data root)."""
        root = os.path.join(z.work, name)
        if not os.path.isdir(root):
            os.makedirs(os.path.join(root, "suites"))
            for f in ("FPDemo.jad", "FPDemo.jar"):
                shutil.copy(os.path.join(wtk, f), os.path.join(root, "suites"))
        rc, out = z.run(args, timeout=500, env={"ZELK_DATA_ROOT": root})
        lines = [l[6:] for l in out.splitlines() if l.startswith("[JAVA]") and not l.startswith("[JAVA]Dravo")]
        return rc, lines, root

    def measured(lines):
        start = [i for i, l in enumerate(lines) if l.startswith("Preparing for memory efficiency")]
        end = [i for i, l in enumerate(lines) if l == "Memory efficiency measurements done."]
        return lines[start[0]:end[-1] + 1] if start and end else lines[start[0]:] if start else []

    def leftovers(root):
        appdb = os.path.join(root, "Windows", "appdb")
        return [f for f in os.listdir(appdb) if f.startswith("t.p")] if os.path.isdir(appdb) else []

    install = ["-install", "file:///suites/FPDemo.jad", "-force"]

    # With the heap the run has: the estimate succeeds and the suite installs.
    rc, lines, root = zelk("free", install + ["-memInstall"])
    problems, best, figures = replay(measured(lines))
    expect(not problems, "the measurement's lines agree with each other: %s" % problems)
    expect(best > 0, "a limit at which the compile passes is found")
    # The free memory is read with the filler gone: most of the heap is free, and the heap the
    # compile needs beyond the system's own use is not negative.
    expect(figures.get("free", 0) > figures.get("used", 0) and figures.get("extra", -1) >= 0,
           "the heap figures describe a heap with the filler gone: %s" % figures)
    # The fill stops at the heap's ceiling (what the heap held and a headroom of 8 MB), not at
    # the end of the process's memory.
    expect(0 < figures.get("total", 0) <= 64 * 1024 * 1024, "the filled heap stays bounded: %s" % figures)
    expect(not [l for l in lines if "failed" in l and "Precompilation" not in l], "the install does not fail")
    rc, lines, _ = zelk("free", ["-list"])
    expect("  Name: FPDemo" in lines, "the suite is installed after the measurement")
    expect(not leftovers(root), "no temporary file stays")

    # Under a heap too small for the compile: the first trial fails, so does the install (66).
    rc, lines, root = zelk("small", ["-Dcom.zelk.vm.heapLimit=128K"] + install + ["-memInstall"])
    problems, best, _ = replay(measured(lines))
    expect(not problems, "the lines under the small heap agree with each other: %s" % problems)
    expect(best == 0 and "Cannot free any blocks. Aborting measurements." in lines, "the estimate fails at once")
    expect(any(l.startswith("Install of file:///suites/FPDemo.jad failed: ") and l.endswith("(reason 66)") for l in lines)
           and rc == 1, "the install fails with reason 66, in words, with status 1")
    rc, lines, _ = zelk("small", ["-list"])
    expect("** No MIDlet Suites installed" in lines, "nothing is installed")
    expect(not leftovers(root), "the failed install leaves no temporary file")

    # Without the option nothing is measured.
    rc, lines, _ = zelk("plain", install)
    expect(not measured(lines) and not [l for l in lines if "failed" in l], "a plain install measures nothing")

    return zelk_runs.verdict("install_memory_test", z.failures)


if __name__ == "__main__":
    sys.exit(main())
