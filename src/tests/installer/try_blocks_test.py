"""Methods of try/catch blocks and code images that go missing, with the real executable.
The generated suite of tests/suites/trysuite.cmake (methods of 10 to 500 try/catch blocks in a
row and of 30 to 100 nested, whose call sites and handlers land in many layouts) installs from
its descriptor, and every launch takes its code from the image the install wrote: the manager's
trace shows the image loaded, nothing refused, nothing compiled in memory, and the MIDlet prints
exactly what the generator worked out (EXPECTED).
Then the image goes missing, as after a failed write or a hand that deleted it: the launch
compiles the suite into a new image (written beside, checked, put in place), runs from it, and
the launch after loads it. A write that fails leaves the next launch to try again, and the trace
says why: a storage quota too small for the image ("no space left"), a read-only file in the way
of the image being written ("read-only"). Each such launch still runs, compiled in memory.
A suite of methods of 600 blocks in a row and 300 nested, whose exception tables are more than
a block of a code image holds, fails its install in words naming the method and leaves no image.
Usage: try_blocks_test.py EMULATOR EXECUTABLE WORK SUITE_JAR EXPECTED LARGE_SUITE_JAR"""
import os
import re
import stat
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402


def images(z):
    """The paths of the code images under the data root."""
    return [os.path.join(d, n) for d, _, files in os.walk(z.root) for n in files if n.endswith(".obj")]


def suite_lines(out):
    """The "trysuite: ..." lines a run printed, without the console's prefix."""
    return re.findall(r"^(?:\[JAVA\])?(trysuite: [^\r\n]*)", out, re.M)


def run(c, z, expected, what, *options):
    """Runs the MIDlet with the manager's trace; it must end and print the expected lines.
    Returns the output."""
    rc, out = z.run(list(options) + ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"],
                    timeout=300, label=what)
    c.that(rc == 0, "%s: the run ends (exit %s)" % (what, rc))
    zelk_runs.check_exact_lines(c, what, suite_lines(out), expected)
    return out


def from_image(c, out, what):
    """The run took its code from the suite's image: nothing refused, written or compiled."""
    c.that(re.search(r"ams: code image \S+\.obj\s*$", out, re.M) is not None and "refused" not in out
           and "compiled in memory" not in out and "no usable code image" not in out and "written" not in out,
           "%s: the code comes from the suite's code image, nothing refused, written or compiled in memory" % what)


def written(c, out, what):
    """The run found no image, wrote one and ran from it."""
    c.that(re.search(r"ams: no usable code image \S+\.obj \(2\)", out) is not None
           and re.search(r"ams: code image \S+\.obj written\s*$", out, re.M) is not None
           and re.search(r"ams: code image \S+\.obj\s*$", out, re.M) is not None
           and "compiled in memory" not in out and "refused" not in out,
           "%s: the launch writes the missing image and runs from it" % what)


def not_written(c, out, what, why):
    """The run found no image, could not write one for the reason why, and compiled in memory."""
    c.that(re.search(r"ams: code image \S+\.obj not written: .*: %s" % re.escape(why), out) is not None
           and "compiled in memory" in out,
           "%s: the write fails saying \"%s\", the launch compiles in memory" % (what, why))


def large(c, emulator, exe, work, jar):
    """The suite whose exception tables an image cannot hold fails its install in words."""
    z = zelk_runs.Zelk(emulator, exe, work)
    z.lay_down(jar, "trylarge", zelk_runs.suite_attributes("Try Large", ["Blocks, , zelk.trysuite.Main"]))
    rc, out = z.run(["-install", "file:///suites/trylarge.jad", "-force"], timeout=300, label="install, large")
    c.that(rc == 1 and re.search(r"failed.*\(reason 61: exception table of zelk\.trysuite\.\w+\.m\(I\)I "
                                 r"\(\d+ bytes\) exceeds a block\)", out) is not None,
           "the install of methods whose exception tables exceed a block fails in words naming the method")
    c.that(images(z) == [], "no code image is left: %s" % images(z))


def main():
    emulator, exe, work, jar, expected_file, large_jar = sys.argv[1:7]
    with open(expected_file) as f:
        expected = f.read().splitlines()
    c = screen_shots.Checks()
    large(c, emulator, exe, os.path.join(work, "large"), large_jar)
    z = zelk_runs.Zelk(emulator, exe, os.path.join(work, "suite"))
    z.lay_down(jar, "trysuite", zelk_runs.suite_attributes("Try Suite", ["Blocks, , zelk.trysuite.Main"]))
    rc, out = z.run(["-install", "file:///suites/trysuite.jad", "-force"], timeout=300, label="install")
    c.that(rc == 0 and "failed" not in out and "Installed" in out, "the suite of try/catch blocks installs")
    found = images(z)
    c.that(len(found) == 1, "the install left one code image: %s" % found)
    if len(found) != 1:
        return zelk_runs.verdict("try_blocks_test", c.failures)
    image = found[0]
    from_image(c, run(c, z, expected, "first launch"), "first launch")
    from_image(c, run(c, z, expected, "second launch"), "second launch")

    os.remove(image)
    written(c, run(c, z, expected, "image deleted"), "image deleted")
    c.that(images(z) == [image], "the image is back where it was: %s" % images(z))
    from_image(c, run(c, z, expected, "the launch after"), "the launch after the image was written")

    # A storage quota a few kilobytes above what the data root holds without the image: the
    # image's write fails for want of space.
    os.remove(image)
    used = sum(os.path.getsize(os.path.join(d, n)) for d, _, files in os.walk(z.appdb) for n in files)
    not_written(c, run(c, z, expected, "no space", "-DFile.maxStorageSize=%d" % (used + 8192)),
                "no space", "no space left")
    c.that(images(z) == [], "no image is left after the failed write: %s" % images(z))
    written(c, run(c, z, expected, "space again"), "the launch with space again")
    from_image(c, run(c, z, expected, "after the space came back"), "the launch after that")

    # A read-only file where the image is written beside its place.
    os.remove(image)
    blocker = image + ".new"
    with open(blocker, "wb") as f:
        f.write(b"in the way")
    os.chmod(blocker, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
    not_written(c, run(c, z, expected, "read-only"), "read-only", "read-only")
    c.that(images(z) == [], "no image is left after the failed write: %s" % images(z))
    os.chmod(blocker, stat.S_IRUSR | stat.S_IWUSR)
    written(c, run(c, z, expected, "writable again"), "the launch with the file writable again")
    from_image(c, run(c, z, expected, "after it was writable"), "the launch after that")
    return zelk_runs.verdict("try_blocks_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
