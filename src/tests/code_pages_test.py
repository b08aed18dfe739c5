"""No write a program makes lands on a page of code, as the emulator sees it: the real
executable under qemu-arm, traced by strace, with a suite of our own (tests/suites/pagesuite)
installed from its descriptor and run headless from the code image the install left, then again
compiled in memory at launch (the image kept away). Its MIDlet Writes writes a static of its
own class from its own method 20,000 times, then eight classes each write their own static
2,500 times, then an instance field and another class's static are written 20,000 times each;
its MIDlet Paints has a Canvas painted 2,000 times, each paint adding one to a static.
Under qemu-arm a write to a page that holds translated code reaches the emulator as a signal
(SIGSEGV), after which it drops and later translates again all code of that page: both runs
of each together must receive fewer than 50 signals (one a write when statics share pages
with code).
Usage: code_pages_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

WRITES = 20000
PAINTS = 2000
MOST_SIGNALS = 50
MIDLETS = ["Writes, , zelk.pagesuite.Writes", "Paints, , zelk.pagesuite.Paints"]


def traced(z, midlet, what):
    """Runs MIDlet number midlet under strace: (exit status, output, signals received)."""
    log = os.path.join(z.work, "strace-%s.txt" % re.sub(r"\W+", "-", what))
    cmd = ["strace", "-f", "-qq", "-e", "trace=none", "-o", log, z.emulator, z.exe, "-Dcom.zelk.ams.trace=1",
           "-run", "0", "-midletNum", str(midlet)]
    p = subprocess.run(cmd, env=z._env(None, None), cwd=z.cwd, timeout=900, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    out = p.stdout.decode("utf-8", "replace")
    with open(log) as f:
        signals = [line for line in f if "--- SIG" in line]
    print("== %s (exit %s, %d signals)\n%s%s" % (what, p.returncode, len(signals), out, "".join(signals[:5])))
    return p.returncode, out, len(signals)


def check_source(c, z, what, in_memory):
    """Both MIDlets run to their end from where what says, with fewer than MOST_SIGNALS signals."""
    rc1, out1, sig1 = traced(z, 1, what + ", writes")
    rc2, out2, sig2 = traced(z, 2, what + ", paints")
    for rc, out, name in ((rc1, out1, "Writes"), (rc2, out2, "Paints")):
        c.that(rc == 0, "%s: %s ends by itself with status 0 (%s)" % (what, name, rc))
        zelk_runs.check_code_source(c, "%s, %s" % (what, name), out, in_memory)
    c.that(re.search(r"writes %d: own static \d+ ms, \d+ classes. statics \d+ ms, field \d+ ms, other class.s "
                     r"static \d+ ms" % WRITES, out1) is not None,
           "%s: the writes ran" % what)
    c.that(re.search(r"paints %d in \d+ ms" % PAINTS, out2) is not None, "%s: the Canvas was painted %d times"
           % (what, PAINTS))
    c.that(sig1 + sig2 < MOST_SIGNALS, "%s: %d writes of statics and %d paints that write one take fewer than %d "
           "signals (%d and %d)" % (what, 3 * WRITES, PAINTS, MOST_SIGNALS, sig1, sig2))


def main():
    emulator, exe, work, jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    attributes = zelk_runs.suite_attributes("Page Suite", MIDLETS,
                                            more=[("Pages-Writes", str(WRITES)), ("Pages-Paints", str(PAINTS))])
    z.install_own(c, jar, "pagesuite", attributes)
    images = [os.path.join(d, n) for d, _, files in os.walk(z.root) for n in files if n.endswith(".obj")]
    c.that(len(images) == 1, "the install left one code image: %s" % images)
    check_source(c, z, "from the image", False)
    for path in images:
        zelk_runs.keep_image_away(path)
    check_source(c, z, "compiled in memory", True)
    return zelk_runs.verdict("code_pages_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
