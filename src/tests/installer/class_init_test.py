"""Static initialisers of a suite with the real executable: the suite of tests/suites/initsuite
installs from its descriptor and its MIDlet runs headless, from the code image the install left
and again compiled in memory (the image kept away). Each failing class's first use gets the
Error (a non-Error replaced by java.lang.Error, an Error of the initialiser's own unchanged, the
stack overflow of an initialiser that recurses without end); each of its next four uses, made
inside the first use's handler in every other way (new, static read and write, static call,
Class.forName), gets NoClassDefFoundError, and the initialiser ran once. A class whose
superclass's initialiser fails fails with it without running its own, and both stay failed. Two
classes whose initialisers read each other's statics end as Java has it: the second sees the
first half initialised (the assignment before the cycle made, the one after it not yet).
Usage: class_init_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

NCDFE = ", ".join(["java.lang.NoClassDefFoundError"] * 4)
EXPECTED = [
    "init: exception: java.lang.Error, %s; runs 1" % NCDFE,
    "init: own error: java.lang.Error(own), %s; runs 1" % NCDFE,
    "init: overflow: com.zelk.system.StackOverflowError, %s; runs 1" % NCDFE,
    "init: superclass: java.lang.Error, %s; runs 0" % NCDFE,
    "init: superclass itself: java.lang.NoClassDefFoundError; runs 1",
    "init: cycle: A 1 10 2, B 1 0; runs 1 1",
]


def suite_lines(out):
    """The "init: ..." lines a run printed, without the console's prefix."""
    return [m.group(1) for m in re.finditer(r"^(?:\[JAVA\])?(init: [^\r\n]*)", out, re.M)]


def check_run(c, z, what, in_memory):
    """Runs the MIDlet from the image (or, in_memory, compiled at launch): the expected lines."""
    rc, out = z.run(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"], timeout=600, label=what)
    c.that(rc == 0, "%s: the MIDlet ends by itself with status 0 (%s)" % (what, rc))
    zelk_runs.check_code_source(c, what, out, in_memory)
    zelk_runs.check_exact_lines(c, what, suite_lines(out), EXPECTED)


def main():
    emulator, exe, work, jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    z.lay_down(jar, "initsuite", zelk_runs.suite_attributes("Init Suite", ["Init, , zelk.initsuite.InitMidlet"]))
    rc, out = z.run(["-install", "file:///suites/initsuite.jad", "-force"], timeout=600, label="install")
    c.that(rc == 0 and "failed" not in out and "Installed" in out, "the suite installs")
    images = [os.path.join(d, n) for d, _, files in os.walk(z.root) for n in files if n.endswith(".obj")]
    c.that(len(images) == 1, "the install left one code image: %s" % images)
    check_run(c, z, "run from the image", False)
    for path in images:
        zelk_runs.keep_image_away(path)
    check_run(c, z, "run compiled in memory", True)
    return zelk_runs.verdict("class_init_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
