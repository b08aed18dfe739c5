"""Long methods through the image writer's ring, with the real executable: the generated suite of
tests/suites/longsuite.cmake (a static final short[] of 4,000 values, a method of over 3,000
lines, a tableswitch and a lookupswitch of 500 cases each, every one more code than the four
blocks that leave the ring at a time) installs from its descriptor under a heap limit of 512 KB
and leaves a code image. Its MIDlet, run from that image (the manager's trace says it loaded
the image, and nothing compiles), prints exactly the lines the generator worked out
(EXPECTED), among them the running value at each of the long method's checkpoints, calls a
few lines apart that throw when asked, so that the method throws from every block it spans;
each checkpoint's stack trace must name the long method right below the throwing call. A second run collects the heap before
every GC_STRESS-th allocation, and must print the same lines: the long method keeps its
references in locals across collections made from its middle. Then, with its code image
removed and a read-only file in the way of writing it again, the suite compiles in memory at
launch and must print the same lines, plainly and under the same collection stress.
Usage: long_method_test.py EMULATOR EXECUTABLE WORK SUITE_JAR EXPECTED HEAP_LIMIT_KB"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

GC_STRESS = 20
THROWER = "zelk.longsuite.Checkpoint.at"
LONG_METHOD = "zelk.longsuite.LongMethod.run"


def suite_lines(out):
    """The "longsuite: ..." lines a run printed, without the console's prefix."""
    return [m.group(1) for m in re.finditer(r"^(?:\[JAVA\])?(longsuite: [^\r\n]*)", out, re.M)]


def checkpoint_traces(out):
    """Per checkpoint number printed, the first two methods its stack trace names."""
    traces = {}
    current = None
    for line in out.splitlines():
        line = line[len("[JAVA]"):] if line.startswith("[JAVA]") else line
        m = re.match(r"longsuite: checkpoint (\d+) ", line)
        if m:
            current = int(m.group(1))
            traces[current] = []
            continue
        m = re.match(r"\s+at (\S+)", line)
        if m and current is not None and len(traces[current]) < 2:
            traces[current].append(m.group(1))
    return traces


def check_run(c, z, expected, what, *options, in_memory=False):
    """Runs the MIDlet with options; it must load the image (or, in_memory, compile the suite
    in memory at launch) and print the expected lines."""
    rc, out = z.run(list(options) + ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"],
                    timeout=1500, label=what)
    c.that(rc == 0, "%s: the run ends (exit %s)" % (what, rc))
    zelk_runs.check_code_source(c, what, out, in_memory)
    zelk_runs.check_exact_lines(c, what, suite_lines(out), expected)
    return out


def main():
    emulator, exe, work, jar, expected_file, limit_kb = sys.argv[1:7]
    with open(expected_file) as f:
        expected = f.read().splitlines()
    checkpoints = [int(m.group(1)) for m in (re.match(r"longsuite: checkpoint (\d+) ", e) for e in expected) if m]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    z.lay_down(jar, "longsuite", zelk_runs.suite_attributes("Long Suite", ["Long, , zelk.longsuite.Main"]))
    rc, out = z.run(["-Dcom.zelk.vm.heapLimit=%sK" % limit_kb, "-install", "file:///suites/longsuite.jad", "-force"],
                    timeout=1500, label="install under %s KB" % limit_kb)
    c.that(rc == 0 and "failed" not in out and "Installed" in out,
           "the suite of long methods installs under a heap limit of %s KB" % limit_kb)
    images = [n for _, _, files in os.walk(z.root) for n in files if n.endswith(".obj")]
    c.that(len(images) == 1, "the install left one code image: %s" % images)
    out = check_run(c, z, expected, "run from the image")
    traces = checkpoint_traces(out)
    missing = [k for k in checkpoints if traces.get(k) != [THROWER, LONG_METHOD]]
    c.that(len(checkpoints) >= 300 and not missing,
           "each of the %d checkpoints' traces names %s below %s (not so: %s)"
           % (len(checkpoints), LONG_METHOD, THROWER, [(k, traces.get(k)) for k in missing[:5]]))
    check_run(c, z, expected, "run collecting before every %dth allocation" % GC_STRESS,
              "-Dcom.zelk.vm.gcStress=%d" % GC_STRESS)
    # Without its image the suite compiles in memory at launch, where the long method's pieces
    # lie in code blocks in heap order, not in the order they were written: calls waiting for
    # one target link sites in both directions and must all be bound.
    for d, _, files in os.walk(z.root):
        for n in files:
            if n.endswith(".obj"):
                zelk_runs.keep_image_away(os.path.join(d, n))
    check_run(c, z, expected, "run compiled in memory", in_memory=True)
    check_run(c, z, expected, "run compiled in memory, collecting before every %dth allocation" % GC_STRESS,
              "-Dcom.zelk.vm.gcStress=%d" % GC_STRESS, in_memory=True)
    return zelk_runs.verdict("long_method_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
