"""Code images whose methods take several code areas in one block, with the real executable: the
generated suites of tests/suites/stepsuite.cmake (one method of 500, and of 1,500, statements
s = (s * 7 + c) % 1000003) install and run from their code images (the manager's trace says the
image loaded, and nothing is refused or compiled in memory), plainly and collecting before every
GC_STRESS-th allocation, printing what the generator worked out (EXPECTED). A damaged image is
refused by the first launch, which writes it again and runs from it; the next launch loads it
without a refusal. A suite with more statics than an image may ask a launch for fails its
install in words and leaves no image, rather than one that every launch refuses.
Usage: method_pieces_test.py EMULATOR EXECUTABLE WORK STEPS500_JAR STEPS500_EXPECTED
       STEPS1500_JAR STEPS1500_EXPECTED STATICS_JAR"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

GC_STRESS = 20


def images(z):
    """The paths of the code images under the data root."""
    return [os.path.join(d, n) for d, _, files in os.walk(z.root) for n in files if n.endswith(".obj")]


def suite_lines(out, prefix):
    """The lines starting with prefix a run printed, without the console's prefix."""
    return re.findall(r"^(?:\[JAVA\])?(%s[^\r\n]*)" % re.escape(prefix), out, re.M)


def run(c, z, expected, what, *options):
    """Runs the MIDlet with the manager's trace and options; it must print the expected lines.
    Returns the output."""
    rc, out = z.run(list(options) + ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"],
                    timeout=900, label=what)
    c.that(rc == 0, "%s: the run ends (exit %s)" % (what, rc))
    lines = suite_lines(out, "stepsuite: ")
    c.that(lines == expected, "%s: the lines the generator worked out %s (printed: %s)" % (what, expected, lines))
    return out


def from_image(c, out, what):
    """Checks that a run took its code from the suite's image, nothing refused or compiled."""
    c.that(re.search(r"ams: code image \S+\.obj\s*$", out, re.M) is not None and "refused" not in out
           and "compiled in memory" not in out and "no usable code image" not in out,
           "%s: the code comes from the suite's code image, nothing refused or compiled in memory" % what)


def steps(c, emulator, exe, work, jar, expected_file, statements, damage):
    """Installs one step suite and runs it from its image; with damage, also a damaged image."""
    with open(expected_file) as f:
        expected = f.read().splitlines()
    z = zelk_runs.Zelk(emulator, exe, work)
    z.lay_down(jar, "steps", zelk_runs.suite_attributes("Steps", ["Steps, , zelk.stepsuite.Main"]))
    rc, out = z.run(["-install", "file:///suites/steps.jad", "-force"], timeout=900,
                    label="install, one method of %d statements" % statements)
    c.that(rc == 0 and "failed" not in out and "Installed" in out,
           "the suite of a method of %d statements installs" % statements)
    found = images(z)
    c.that(len(found) == 1, "the install left one code image: %s" % found)
    what = "%d statements" % statements
    from_image(c, run(c, z, expected, what), what)
    what = "%d statements, collecting before every %dth allocation" % (statements, GC_STRESS)
    from_image(c, run(c, z, expected, what, "-Dcom.zelk.vm.gcStress=%d" % GC_STRESS), what)
    if not damage or len(found) != 1:
        return
    # A byte in the middle of the deflated body flipped: the seal no longer matches.
    with open(found[0], "r+b") as f:
        f.seek(os.path.getsize(found[0]) // 2)
        b = f.read(1)
        f.seek(-1, os.SEEK_CUR)
        f.write(bytes([b[0] ^ 0x5A]))
    out = run(c, z, expected, "damaged image")
    c.that(re.search(r"code image \S+\.obj refused: digest mismatch", out) is not None
           and re.search(r"ams: code image \S+\.obj written again", out) is not None
           and re.search(r"ams: code image \S+\.obj\s*$", out, re.M) is not None
           and "compiled in memory" not in out,
           "the launch refuses the damaged image, writes it again and runs from it")
    c.that(images(z) == found, "the image written again is where the damaged one was: %s" % images(z))
    from_image(c, run(c, z, expected, "the launch after"), "the launch after the damaged one")


def statics(c, emulator, exe, work, jar):
    """A suite with more statics than an image may hold fails its install and leaves no image."""
    z = zelk_runs.Zelk(emulator, exe, work)
    z.lay_down(jar, "statics", zelk_runs.suite_attributes("Statics", ["Statics, , zelk.staticssuite.Main"]))
    rc, out = z.run(["-install", "file:///suites/statics.jad", "-force"], timeout=900, label="install, large statics")
    c.that(rc != 0 and re.search(r"failed: .*\(reason 61: code image refused by the loader's checks: statics sizes\)",
                                 out) is not None,
           "the install fails in words naming what the loader's checks refuse")
    c.that(images(z) == [], "no code image is left: %s" % images(z))
    rc, out = z.run(["-list"], label="list")
    c.that("Statics" not in out, "the suite is not installed")


def main():
    emulator, exe, work, jar500, expected500, jar1500, expected1500, statics_jar = sys.argv[1:9]
    c = screen_shots.Checks()
    steps(c, emulator, exe, os.path.join(work, "steps500"), jar500, expected500, 500, True)
    steps(c, emulator, exe, os.path.join(work, "steps1500"), jar1500, expected1500, 1500, False)
    statics(c, emulator, exe, os.path.join(work, "statics"), statics_jar)
    return zelk_runs.verdict("method_pieces_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
