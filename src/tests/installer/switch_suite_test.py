"""Switch methods with the real executable: the generated suite of tests/suites/switchsuite.cmake
(200 methods m(k) with a 40-label tableswitch onto three returns, 200 with a 40-label
lookupswitch of large sparse keys, one lookupswitch of 8,000 sparse keys; many of them straddle
a code block) installs from its descriptor, saying what it installed, and leaves a code image.
Its MIDlet, run from that image, prints exactly the sums the generator worked out (EXPECTED),
one line per method. Then, with the code image file deleted and a read-only file in the way of
writing it again, the launch compiles the suite in memory, where the blocks fill in another order, and must print the same lines: no method may
be left with the stub that throws, nor fail the launch.
Usage: switch_suite_test.py EMULATOR EXECUTABLE WORK SUITE_JAR EXPECTED"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402


def suite_lines(out):
    """The "switchsuite: ..." lines a run printed, without the console's prefix."""
    return [m.group(1) for m in re.finditer(r"^(?:\[JAVA\])?(switchsuite: [^\r\n]*)", out, re.M)]


def check_run(c, z, expected, what, in_memory):
    """Runs the MIDlet from the image (or, in_memory, compiled at launch): the expected lines."""
    rc, out = z.run(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"], timeout=1500, label=what)
    c.that(rc == 0, "%s: the run ends (exit %s)" % (what, rc))
    c.that("IncompatibleClassChangeError" not in out and "Cannot load the code" not in out,
           "%s: no method throws for want of code, the code loads" % what)
    zelk_runs.check_code_source(c, what, out, in_memory)
    zelk_runs.check_exact_lines(c, what, suite_lines(out), expected)


def main():
    emulator, exe, work, jar, expected_file = sys.argv[1:6]
    with open(expected_file) as f:
        expected = f.read().splitlines()
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    z.lay_down(jar, "switchsuite", zelk_runs.suite_attributes("Switch Suite", ["Switches, , zelk.switchsuite.Main"]))
    rc, out = z.run(["-install", "file:///suites/switchsuite.jad", "-force"], timeout=1500, label="install")
    c.that(rc == 0 and "failed" not in out and "Installed" in out, "the suite of switch methods installs")
    images = [os.path.join(d, n) for d, _, files in os.walk(z.root) for n in files if n.endswith(".obj")]
    c.that(len(images) == 1, "the install left one code image: %s" % images)
    check_run(c, z, expected, "run from the image", False)
    for path in images:
        zelk_runs.keep_image_away(path)
    check_run(c, z, expected, "run with the code image deleted", True)
    return zelk_runs.verdict("switch_suite_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
