"""Command lines that cannot be carried out, through the real executable, headless: each ends
with status 1 and exactly one line on stderr that says what failed (nothing on stdout), within
the time of a run; "-help" prints the usage on stdout and ends with 0. The table holds start
failures of the Java side (a heap limit it cannot start in, a start class that does not exist),
a preinstall folder that does not exist, an install URL without a host (no stack trace), option
values that are none or are the next option (native and Java options), arguments past the
nineteenth and one that begins with a quote (never dropped), suites, MIDlets and descriptors
that do not exist, and a removal that cannot save the suite list; a ZELK_SCREEN that is none of
its words (a table: refused before anything runs, nothing installed; the words in any case are
taken); the X11 screen asked for with no display to open, a manager class that does not exist or is no MIDlet (with the trace off:
its lines would come too), settings of the manager that are neither 0 nor 1 or no number of
seconds, an install and a rename on a read-only suite store (as an unprivileged user when the
test runs as root, for whom no folder is read-only); beside them the runs that must still
succeed (every argument of a long quoted command line reaches the start class, the removal
once the list can be saved). In a data root of its own, a suite built on an API the runtime
lacks: its MIDlet whose startApp throws and its MIDlet whose constructor throws, run headless
without an input script, where nobody could dismiss the error alert: the error's one line, then
status 1 within the time of a run, never an alert waiting for ever; the same MIDlets run with
an input script that waits for the alert and dismisses it end with status 1 too.
Usage: exit_status_test.py EMULATOR ZELK WORK SUITES MISSINGAPI_JAR"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import command_line_test  # noqa: E402
import zelk_runs  # noqa: E402

SIZE = r"a size in bytes, K or M \(such as 512K or 4M\)"


class Line:
    """A run: its arguments, the status it must end with, the one stderr line it must print
    (a pattern of the whole line after the Java side's "[JAVA]"; None for no line), the pattern
    all of stdout must match, and a preparation step."""

    def __init__(self, name, args, status, err, out=r"", prepare=None, env=None, preexec=None, script=None):
        self.name, self.args, self.status, self.err, self.out, self.prepare = name, args, status, err, out, prepare
        self.env, self.preexec, self.script = env, preexec, script


def check(z, case, failures):
    """Runs a case and keeps what it got wrong."""
    if case.prepare:
        case.prepare(z)
    status, out, err = command_line_test.run(z, command_line_test.Case(case.name, case.args, case.status, timeout=90,
                                                                       env=case.env, preexec=case.preexec,
                                                                       script=case.script))
    wrong = []
    if status != case.status:
        wrong.append("exit %s, expected %s" % (status, case.status))
    lines = err.splitlines()
    if case.err is None:
        if lines:
            wrong.append("stderr holds %d line(s), expected none" % len(lines))
    elif len(lines) != 1 or not re.fullmatch(r"(\[JAVA\])?" + case.err, lines[0]):
        wrong.append("stderr is not the one line %r: %r" % (case.err, lines))
    if not re.fullmatch(case.out, out, re.S):
        wrong.append("stdout does not match %r" % case.out)
    for w in wrong:
        failures.append("%s: %s" % (case.name, w))


def block_selector(z):
    """Puts a folder that holds a file where the suite list's temporary file goes: the list
    cannot be saved (as on a store that cannot be written, even for root)."""
    blocked = os.path.join(z.appdb, "selector.wrt")
    os.makedirs(blocked, exist_ok=True)
    with open(os.path.join(blocked, "keep"), "w") as f:
        f.write("in the way\n")


def free_selector(z):
    """Gives the suite list's temporary file its place back."""
    shutil.rmtree(os.path.join(z.appdb, "selector.wrt"), ignore_errors=True)


# Screen settings that name no screen: each refused before anything runs.
BAD_SCREENS = ("bogus", "headles", "x12", "headless,x11", "auto ", " x11")


def broken_midlets(emulator, exe, work, missing_jar, failures):
    """The Bluetooth suite installed without the API's classes in a data root of its own; its
    MIDlets that fail in startApp and in their constructor, run headless without a script."""
    z = zelk_runs.Zelk(emulator, exe, work)
    z.lay_down_without(missing_jar, "radio", command_line_test.RADIO, "javax/")
    missing = r"java\.lang\.NoClassDefFoundError \(the suite uses classes this runtime does not have: .*\)"
    cases = [
        Line("install a suite that uses a missing API", ["-install", "file:///suites/radio.jad", "-force"], 0,
             r"Warning: Radio Suite uses classes this runtime does not have .*",
             out=r"\[JAVA\]Installed Radio Suite .*\n"),
        Line("startApp throws with nobody to dismiss the error", ["-run", "0", "-midletNum", "1"], 1,
             r"Error: Radio ended with an error: " + missing, out=r"\[JAVA\]radio: startApp\n\[JAVA\]radio: destroyApp\n"),
        Line("constructor throws with nobody to dismiss the error", ["-run", "0", "-midletNum", "2"], 1,
             r"Error: The application could not be started: " + missing, out=r"\[JAVA\]pairing: constructor\n"),
        # A script that waits for the error alert and dismisses it: the run still failed.
        Line("startApp throws, a script dismisses the error", ["-run", "0", "-midletNum", "1"], 1,
             r"Error: Radio ended with an error: " + missing, out=r"\[JAVA\]radio: startApp\n\[JAVA\]radio: destroyApp\n",
             script=["wait-text 20000 ended with an error", "key f1"]),
        Line("constructor throws, a script dismisses the error", ["-run", "0", "-midletNum", "2"], 1,
             r"Error: The application could not be started: " + missing, out=r"\[JAVA\]pairing: constructor\n",
             script=["wait-text 20000 could not be started", "key f1"]),
    ]
    for c in cases:
        check(z, c, failures)


# The user the runs on a read-only store take when the test runs as root.
NOBODY = 65534


def as_nobody():
    """In the child, before the executable: the unprivileged user, for whom a read-only folder
    is one."""
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def read_only_store(z):
    """Makes the suite store (Windows/appdb) read-only; a test run as root first hands the work
    folder to the unprivileged user that its runs on the store then take (as_nobody)."""
    if os.geteuid() == 0:
        for top, dirs, files in os.walk(z.work):
            for name in [top] + [os.path.join(top, n) for n in dirs + files]:
                os.chown(name, NOBODY, NOBODY)
    os.chmod(z.appdb, 0o555)


def writable_store(z):
    """Gives the suite store its write permission back."""
    os.chmod(z.appdb, 0o755)


def main():
    emulator, exe, work, suites, missing_jar = sys.argv[1:6]
    z = zelk_runs.Zelk(emulator, exe, work)
    for name in ("FPDemo.jad", "FPDemo.jar"):
        shutil.copy(os.path.join(suites, name), z.suites)
    nobody = as_nobody if os.geteuid() == 0 else None
    check_class = "-Dcom.zelk.vm.startClass=com.zelk.system.StartCheck"
    long_line = ["a%d" % i for i in range(1, 26)] + ['"starts', 'in"side', '"', "two words", 'q" "q']
    # A screen setting that names no screen: one line naming it, and nothing runs (no install).
    bad_screens = [Line("screen setting %r" % v, ["-install", "file:///suites/FPDemo.jad", "-force"], 1,
                        r"Error: ZELK_SCREEN takes auto, headless or x11 \(in any case\); \"%s\" is none" % re.escape(v),
                        env={"ZELK_SCREEN": v}) for v in BAD_SCREENS]
    cases = [
        Line("help", ["-help"], 0, None, out=r"\[JAVA\]Usage: zelk .*-install .*-help.*\n"),
        Line("help before a command", ["-help", "-list"], 0, None, out=r"\[JAVA\]Usage: zelk .*\n"),
        # The Java side cannot start, or starts without its start class.
        Line("heap limit too small", ["-Dcom.zelk.vm.heapLimit=1", "-list"], 1,
             r"zelk: the Java side cannot start: .+"),
        Line("no such start class", ["-Dcom.zelk.vm.startClass=no.such.Class"], 1,
             r"zelk: no start method main in no\.such\.Class"),
        Line("no preinstall folder", ["-preinstall", "/no/such/folder"], 1,
             r"Error: -preinstall /no/such/folder: no such folder"),
        Line("install URL without a host", ["-install", "http://"], 1,
             r"Install of http:// failed: .*\(reason \d+.*"),
        # Option values that are none, or another option: refused, never swallowed.
        Line("heapsize before an option", ["-heapsize", "-list"], 1,
             r"Error: -heapsize takes %s; -list is an option" % SIZE),
        Line("heapsize not a size", ["-heapsize", "4KB", "-list"], 1, r"Error: -heapsize takes %s; 4KB is none" % SIZE),
        Line("heapsize last", ["-list", "-heapsize"], 1, r"Error: -heapsize takes %s; nothing follows it" % SIZE),
        Line("property without a value", ["-Dcom.zelk.x=", "-list"], 1,
             r"Error: -D takes <name>=<value>; -Dcom\.zelk\.x= is none"),
        Line("property without a name", ["-D=x", "-list"], 1, r"Error: -D takes <name>=<value>; -D=x is none"),
        Line("property without =", ["-Dcom.zelk.ams.trace", "-list"], 1,
             r"Error: -D takes <name>=<value>; -Dcom\.zelk\.ams\.trace is none"),
        Line("heap limit not a size", ["-Dcom.zelk.vm.heapLimit=lots", "-list"], 1,
             r"Error: com\.zelk\.vm\.heapLimit takes %s; lots is none" % SIZE),
        Line("gc stress not a number", ["-Dcom.zelk.vm.gcStress=often", "-list"], 1,
             r"Error: com\.zelk\.vm\.gcStress takes a number from 1; often is none"),
        Line("orientation not a right angle", ["-orientation", "45", "-list"], 1,
             r"Error: -orientation takes 0, 90, 180 or 270 \(degrees\); 45 is none"),
        Line("test server before an option", ["-tck", "-list"], 1,
             r"Error: -tck takes the test server's URL; -list is an option"),
        Line("install before an option", ["-install", "-list"], 1,
             r"Error: command line option -install lacking mandatory argument"),
        Line("remove before an option", ["-remove", "-list"], 1,
             r"Error: command line option -remove lacking mandatory argument"),
        Line("unknown option", ["-bogus"], 1, r"Error: unknown option -bogus; -help shows the usage"),
        # No argument is dropped: the twentieth and one that begins with a quote reach the parse.
        Line("twentieth argument", ["-force"] * 18 + ["-list", "-bogus"], 1,
             r"Error: unknown option -bogus; -help shows the usage"),
        Line("argument beginning with a quote", ["-list", '"stray'], 1,
             r"Error: unexpected argument \"stray; -help shows the usage"),
        Line("every argument of a long line", [check_class] + long_line, 0, None,
             out=re.escape("[JAVA]start arguments: " + " ".join("[%s]" % a for a in long_line)) + r"\n"),
        # Commands that fail say what failed.
        Line("no such suite to run", ["-run", "7"], 1,
             r"No installed suite has the storage number 7 \(-list shows the numbers\)"),
        Line("no such suite to remove", ["-remove", "5"], 1, r"Illegal suite number: 5"),
        Line("no such entry to rename", ["-rename", "9", "x"], 1,
             r"Illegal rename command: specified name not found: 9"),
        *bad_screens,
        Line("screen setting in capitals", ["-list"], 0, None, out=r"\[JAVA\]\*\* No MIDlet Suites installed\n",
             env={"ZELK_SCREEN": "HEADLESS"}),
        Line("install", ["-install", "file:///suites/FPDemo.jad", "-force"], 0, None,
             out=r"\[JAVA\]Installed FPDemo .*storage number 0.*\n"),
        # The X11 screen asked for without a display: one line naming it, at once, no headless run.
        Line("X11 screen without a display", ["-run", "0", "-midletNum", "1"], 1,
             r"screen: ZELK_SCREEN=x11 but cannot open display :199", env={"ZELK_SCREEN": "x11", "DISPLAY": ":199"}),
        Line("X11 screen with DISPLAY empty", ["-run", "0", "-midletNum", "1"], 1,
             r"screen: ZELK_SCREEN=x11 but DISPLAY is not set", env={"ZELK_SCREEN": "x11", "DISPLAY": ""}),
        Line("X11 in capitals is x11", ["-run", "0", "-midletNum", "1"], 1,
             r"screen: ZELK_SCREEN=X11 but cannot open display :199", env={"ZELK_SCREEN": "X11", "DISPLAY": ":199"}),
        # A manager that cannot be made ends the run: no alert waits with nothing beneath it.
        Line("no such manager class", ["-Dcom.zelk.ams.Main.manager=no.such.Manager"], 1,
             r"Error: The application could not be started: java\.lang\.ClassNotFoundException: no\.such\.Manager"),
        Line("manager class not a MIDlet", ["-Dcom.zelk.ams.Main.manager=java.lang.String"], 1,
             r"Error: The application could not be started: java\.lang\.ClassCastException: java\.lang\.String"),
        Line("trace off", ["-Dcom.zelk.ams.trace=0", "-Dcom.zelk.ams.Main.manager=no.such.Manager"], 1,
             r"Error: The application could not be started: java\.lang\.ClassNotFoundException: no\.such\.Manager"),
        Line("trace neither 0 nor 1", ["-Dcom.zelk.ams.trace=yes", "-list"], 1,
             r"Error: com\.zelk\.ams\.trace takes 0 \(off\) or 1 \(on\); yes is none"),
        Line("download bound not seconds", ["-Dcom.zelk.ams.downloadTimeout=0", "-list"], 1,
             r"Error: com\.zelk\.ams\.downloadTimeout takes a number of seconds from 1; 0 is none"),
        # A store that cannot be written is said to be one.
        Line("install on a read-only store", ["-install", "file:///suites/FPDemo.jad", "-force"], 1,
             r"Install of file:///suites/FPDemo\.jad failed: the suite store could not be written: \S*t\.p",
             prepare=read_only_store, preexec=nobody),
        Line("rename on a read-only store", ["-rename", "1", "x"], 1,
             r"Error: -rename failed: 1 keeps the name FPDemo: the suite store could not be written: \S*selector\.wrt",
             preexec=nobody),
        Line("store writable again", ["-list"], 0, None, out=r"\[JAVA\]\[1\] storage number 0 .*\[JAVA\]  Name: FPDemo\n.*",
             prepare=writable_store),
        Line("no such MIDlet", ["-run", "0", "-midletNum", "5"], 1,
             r"Suite s0_ \(FPDemo\) has no MIDlet number 5; it has 1"),
        Line("no such MIDlet to rename", ["-rename", "1.5", "x"], 1, r"Illegal rename command: illegal MIDlet number 5"),
        Line("rename before an option", ["-rename", "1", "-list"], 1,
             r"Error: command line option -rename lacking mandatory argument"),
        Line("no such descriptor", ["-install", "file:///suites/none.jad"], 1,
             r"Install of file:///suites/none\.jad failed: .*\(reason \d+.*"),
        Line("remove on a store that cannot be written", ["-remove", "1"], 1,
             r"Error: -remove failed: FPDemo \(storage number 0\) stays installed: .+", prepare=block_selector),
        Line("still installed", ["-list"], 0, None, out=r"\[JAVA\]\[1\] storage number 0 .*", prepare=free_selector),
        Line("remove", ["-remove", "1"], 0, None, out=r"\[JAVA\]Removed FPDemo \(storage number 0\)\n"),
    ]
    failures = []
    for c in cases:
        check(z, c, failures)
    broken_midlets(emulator, exe, os.path.join(work, "broken"), missing_jar, failures)
    return zelk_runs.verdict("exit_status_test", failures)


if __name__ == "__main__":
    sys.exit(main())
