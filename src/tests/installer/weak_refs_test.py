"""Weak references and optional-API probes of a suite, with the real executable: the suite of
tests/suites/refsuite installed from its descriptor without the Location API's classes it names
(the runtime has no Location API), its MIDlets run headless from the code image the install
left, with the collector stressed (a collection and compaction before every n-th allocation),
and compiled in memory (the image kept away).

Weak: a referent the MIDlet holds is the same object with its values after collections and
compactions; one only weakly held is cleared; clear() clears; cache entries that extend
WeakReference keep their keys, values and links (strong) while their unheld referents go; of
10,000 references every one to garbage is cleared and the 100 held keep their objects; 100
Threads never started and only weakly held go with their slots, and a new thread runs.
Churn: 400,000 weak references to one held object, each dropped at once (half again the heap),
never run the heap out. Probe: Class.forName answers ClassNotFoundException for a class the
runtime lacks, named in the suite's code or not, under either handler, and for the runtime's
classes applications do not see; it finds the standards' classes and the suite's own, answers
NoClassDefFoundError for the suite's class whose definition failed, and code that reaches the
missing class gets NoClassDefFoundError. Every run ends by itself with status 0.
Usage: weak_refs_test.py EMULATOR EXECUTABLE WORK REF_SUITE_JAR"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

MIDLETS = ["Weak, , zelk.refsuite.WeakMidlet", "Churn, , zelk.refsuite.ChurnMidlet",
           "Probe, , zelk.refsuite.ProbeMidlet"]
WEAK = [
    "weak: held: same object, 100 values kept",
    "weak: dropped: cleared",
    "weak: clear: null, still null, referent kept",
    "weak: subclass: 100 entries, 50 cleared, 50 held referents kept, 100 keys and values kept, 0 wrong",
    "weak: many: 9900 cleared, 100 held kept with their values, 0 wrong",
    "weak: thread: 100 of 100 cleared, a new one ran 1 time(s), its reference kept",
    "weak: api: a WeakReference is a Reference, java.lang.ref.WeakReference found by name, of null gets null",
]
CHURN = ["churn: 400000 references to a held object made and dropped, the last one still holds it"]
LOCATION = "javax.microedition.location.LocationProvider"


def absent(name):
    """The probe's line of a name Class.forName must not find."""
    return "probe: %s: absent (%s)" % (name, name)


def present(name):
    """The probe's line of a name Class.forName must find."""
    return "probe: %s: present as %s" % (name, name)


PROBE = [absent(LOCATION), absent("[L%s;" % LOCATION), absent("java.security.MessageDigest")] + [
    present(n) for n in ("javax.microedition.m3g.Graphics3D", "javax.wireless.messaging.MessageConnection",
                         "javax.microedition.io.file.FileConnection", "java.lang.ref.WeakReference",
                         "com.nokia.mid.ui.FullCanvas", "[I")] + [
    absent("com.zelk.system.VMRuntime"), absent("javax.microedition.lcdui.LcduiAccess"),
    present("zelk.refsuite.Entry"),
    "probe: zelk.refsuite.Tracker: java.lang.NoClassDefFoundError (zelk.refsuite.Tracker)",
    "probe: javax.microedition.location.Criteria (any Exception): absent (java.lang.ClassNotFoundException)",
    "probe: reached: java.lang.NoClassDefFoundError",
    "probe: done",
]


def suite_lines(out, prefix):
    """The lines a run printed that start with prefix, without the console's prefix."""
    return [m.group(1) for m in re.finditer(r"^(?:\[JAVA\])?(%s[^\r\n]*)" % re.escape(prefix), out, re.M)]


def check_run(c, z, what, midlet, prefix, expected, in_memory, more=()):
    """Runs MIDlet midlet of the suite (storage number 0): status 0, the code from where it
    should come, and exactly the expected lines."""
    rc, out = z.run(["-Dcom.zelk.ams.trace=1"] + list(more) + ["-run", "0", "-midletNum", str(midlet)],
                    label=what)
    c.that(rc == 0, "%s: the MIDlet ends by itself with status 0 (%s)" % (what, rc))
    zelk_runs.check_code_source(c, what, out, in_memory)
    zelk_runs.check_exact_lines(c, what, suite_lines(out, prefix), expected)


def main():
    emulator, exe, work, jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    z.lay_down_without(jar, "refsuite", zelk_runs.suite_attributes("Ref Suite", MIDLETS), "javax/")
    rc, out = z.run(["-install", "file:///suites/refsuite.jad", "-force"], label="install")
    c.that(rc == 0 and "Installed" in out, "the suite installs (%s)" % rc)
    c.that(LOCATION in out, "the install names the class the runtime does not have")
    images = [os.path.join(d, n) for d, _, files in os.walk(z.root) for n in files if n.endswith(".obj")]
    c.that(len(images) == 1, "the install left one code image: %s" % images)
    for stress in ([], ["-Dcom.zelk.vm.gcStress=1"], ["-Dcom.zelk.vm.gcStress=7"], ["-Dcom.zelk.vm.gcStress=50"]):
        how = " ".join(["from the image"] + stress)
        check_run(c, z, "weak " + how, 1, "weak: ", WEAK, False, stress)
        check_run(c, z, "probe " + how, 3, "probe: ", PROBE, False, stress)
    check_run(c, z, "churn from the image", 2, "churn: ", CHURN, False)
    for path in images:
        zelk_runs.keep_image_away(path)
    check_run(c, z, "weak compiled in memory", 1, "weak: ", WEAK, True)
    check_run(c, z, "probe compiled in memory", 3, "probe: ", PROBE, True)
    return zelk_runs.verdict("weak_refs_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
