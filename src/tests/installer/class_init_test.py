"""Static initialisers of suites with the real executable, each suite installed from its
descriptor and its MIDlets run headless from the code image the install left, and again
compiled in memory (the image kept away).

The suite of tests/suites/initsuite: each failing class's first use gets the Error (a non-Error
replaced by java.lang.Error whose text names the class and what its initialiser threw, an Error
of the initialiser's own unchanged, the stack overflow of an initialiser that recurses without
end); each of its next four uses, made inside the first use's handler in every other way (new,
static read and write, static call, Class.forName), gets NoClassDefFoundError naming the class,
and the initialiser ran once. A class whose superclass's initialiser fails fails with it without
running its own, and both stay failed. Two classes whose initialisers read each other's statics
end as Java has it: the second sees the first half initialised (the assignment before the cycle
made, the one after it not yet). A MIDlet whose own class fails to initialise ends the run with
status 1 and an error line that says why.

The generated suite of tests/suites/chainsuite.cmake: from startApp, a thread, a TimerTask,
callSerially and paint, chains of 12, 32 and 64 first uses nested in each other's initialisers
give their values (the deepest of the 32 writes a record store); a chain deeper than any stack holds
gives StackOverflowError, its first class stays failed and its last class, never reached, still
initialises; a class used by a second thread while its initialiser waits on its own Class object
makes that thread wait and read the value. Also run under the collector's stress mode.
Usage: class_init_test.py EMULATOR EXECUTABLE WORK INIT_SUITE_JAR CHAIN_SUITE_JAR"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

NCDFE = "java.lang.NoClassDefFoundError(could not initialize class zelk.initsuite.%s)"


def failed_uses(first, cls, runs):
    """The line of a failing case: the first use's exception, then four named NoClassDefFoundErrors."""
    return "%s, %s; runs %d" % (first, ", ".join([NCDFE % cls] * 4), runs)


EXPECTED = [
    "init: exception: " + failed_uses("java.lang.Error(static initializer of zelk.initsuite.Thrower threw "
                                      "java.lang.IllegalStateException: thrower)", "Thrower", 1),
    "init: own error: " + failed_uses("java.lang.Error(own)", "OwnError", 1),
    "init: overflow: " + failed_uses("com.zelk.system.StackOverflowError", "Overflowing", 1),
    "init: superclass: " + failed_uses("java.lang.Error(static initializer of zelk.initsuite.FailingParent threw "
                                       "java.lang.IllegalArgumentException: parent)", "FailingChild", 0),
    "init: superclass itself: %s; runs 1" % (NCDFE % "FailingParent"),
    "init: cycle: A 1 10 2, B 1 0; runs 1 1",
]
BROKEN_START = ("Error: The application could not be started: java.lang.Error: static initializer of "
                "zelk.initsuite.BrokenMidlet threw java.lang.ArithmeticException")

CHAIN_PLACES = [("startApp", "App"), ("thread", "Thread"), ("timer", "Timer"), ("callSerially", "Serial"),
                ("paint", "Paint")]
CHAIN_EXPECTED = [
    "chain %s: 12 -> 12, 32 -> 32, 64 -> 64, deep -> com.zelk.system.StackOverflowError, again -> "
    "java.lang.NoClassDefFoundError(could not initialize class zelk.chainsuite.%sDeep_0), last -> 1" % p
    for p in CHAIN_PLACES] + ["waiter: first 42, second 42"]


def suite_lines(out, prefixes):
    """The lines a run printed that start with one of the prefixes, without the console's prefix."""
    pattern = r"^(?:\[JAVA\])?((?:%s)[^\r\n]*)" % "|".join(re.escape(p) for p in prefixes)
    return [m.group(1) for m in re.finditer(pattern, out, re.M)]


def install(c, z, jar, stem, name, midlets):
    """Installs a suite of ours; the code image its install left (a list of one)."""
    before = set(images_of(z))
    z.lay_down(jar, stem, zelk_runs.suite_attributes(name, midlets))
    rc, out = z.run(["-install", "file:///suites/%s.jad" % stem, "-force"], timeout=600, label="install " + stem)
    c.that(rc == 0 and "failed" not in out and "Installed" in out, "%s installs" % stem)
    new = [p for p in images_of(z) if p not in before]
    c.that(len(new) == 1, "the install of %s left one code image: %s" % (stem, new))
    return new


def images_of(z):
    """The code images under the data root."""
    return [os.path.join(d, n) for d, _, files in os.walk(z.root) for n in files if n.endswith(".obj")]


def check_run(c, z, what, in_memory, storage, prefixes, expected, more=()):
    """Runs the first MIDlet of the suite of that storage number from its image (or, in_memory,
    compiled at launch): status 0 and exactly the expected lines."""
    rc, out = z.run(["-Dcom.zelk.ams.trace=1"] + list(more) + ["-run", str(storage), "-midletNum", "1"],
                    timeout=600, label=what)
    c.that(rc == 0, "%s: the MIDlet ends by itself with status 0 (%s)" % (what, rc))
    zelk_runs.check_code_source(c, what, out, in_memory)
    zelk_runs.check_exact_lines(c, what, suite_lines(out, prefixes), expected)


def check_broken_start(c, z, what):
    """The MIDlet whose class fails to initialise: status 1 and the error line with the cause."""
    rc, out = z.run(["-run", "0", "-midletNum", "2"], timeout=600, label=what)
    c.that(rc == 1, "%s: a MIDlet that could not start ends the headless run with status 1 (%s)" % (what, rc))
    c.that(BROKEN_START in out, "%s: the error line names the class and what its initialiser threw" % what)


def main():
    emulator, exe, work, init_jar, chain_jar = sys.argv[1:6]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    init_images = install(c, z, init_jar, "initsuite", "Init Suite",
                          ["Init, , zelk.initsuite.InitMidlet", "Broken, , zelk.initsuite.BrokenMidlet"])
    chain_images = install(c, z, chain_jar, "chainsuite", "Chain Suite", ["Chains, , zelk.chainsuite.ChainMidlet"])
    init_prefixes, chain_prefixes = ["init: "], ["chain ", "waiter: "]
    check_run(c, z, "initsuite from the image", False, 0, init_prefixes, EXPECTED)
    check_broken_start(c, z, "broken start from the image")
    check_run(c, z, "chainsuite from the image", False, 1, chain_prefixes, CHAIN_EXPECTED)
    check_run(c, z, "chainsuite from the image, collector stressed", False, 1, chain_prefixes, CHAIN_EXPECTED,
              ["-Dcom.zelk.vm.gcStress=1"])
    for path in init_images + chain_images:
        zelk_runs.keep_image_away(path)
    check_run(c, z, "initsuite compiled in memory", True, 0, init_prefixes, EXPECTED)
    check_broken_start(c, z, "broken start compiled in memory")
    check_run(c, z, "chainsuite compiled in memory", True, 1, chain_prefixes, CHAIN_EXPECTED)
    return zelk_runs.verdict("class_init_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
