"""The command line as a user meets it, with the real executable, headless: one table of runs,
each with its arguments (and a data root, input script or setting it needs), the exit status
it must end with, and what its standard output and its standard error must and must not hold.
- Refused command lines (an unknown option, a stray argument, "-run" without its suite,
  "-midletNum" 0, -1 or x) name what is wrong in one line (no usage: -help shows it), do nothing
  and end with status 1 within the time of a run (never a manager waiting for keys); more of
  them, and failures that must end with status 1, in exit_status_test.py.
- Results on stdout (the install, "-list", "-remove" and "-rename" say what they did, System.out's
  "é" and U+00FF as those characters), errors on stderr; so are the compiler's notes (a
  compile that swaps and still runs out of heap).
- Install messages that name what is wrong: a path that is no URL, reasons 28 and 29 with the
  attribute and its line (generated JADs and a real JAD of ../shared/suites), the same version
  again (-force reinstalls it), a JAR whose manifest cannot be read, and a suite of our own built
  on Bluetooth, an API the runtime lacks: one warning line naming the missing class at install
  (no compiler lines), and the MIDlet's NoClassDefFoundError naming it when it runs, whether
  its startApp or its constructor reaches the missing class.
- A plain run prints no "[LED]" line; the device trace setting shows it.
- A data root whose lock folder cannot be made ("Cannot use the data root", status 1).
- The back key on a Form's TextField takes one character (a key given back to the field is not
  taken for the hot key again without end) and the MIDlet then ends on its soft key.
- A failing input-script step ends the run with a message and status 3.
- The manager (a data root of its own): "Web" without a browser setting shows an alert saying so
  (read back by describe, and a screenshot), and "Install from file" installs FPDemo through a
  descriptor screen whose install key is labelled "Install".
Usage: command_line_test.py EMULATOR ZELK WORK SUITES INSTALLER_SUITES MISSINGAPI_JAR"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelk_runs  # noqa: E402

USAGE = "Usage: zelk "
RADIO = zelk_runs.suite_attributes("Radio Suite", ["Radio, , zelk.missingapi.RadioMidlet",
                                                   "Pairing, , zelk.missingapi.PairingMidlet"])


class Case:
    """One run: arguments, the status it must end with, patterns its stdout and stderr must hold
    (in order) and patterns neither may hold; script lines, settings and a preparation step."""

    def __init__(self, name, args, status, out=(), err=(), absent=(), script=None, env=None, prepare=None,
                 timeout=120, preexec=None):
        self.name, self.args, self.status = name, args, status
        self.out, self.err, self.absent = list(out), list(err), list(absent)
        self.script, self.env, self.prepare, self.timeout = script, env, prepare, timeout
        self.preexec = preexec  # run in the child before the executable (another user, say)


def run(z, case):
    """Runs a case: (status or None when killed, stdout, stderr)."""
    env = dict(z.env)
    env.update(case.env or {})
    if case.script is not None:
        env["ZELK_INPUT_SCRIPT"] = z.script(case.script)
    proc = subprocess.Popen([z.emulator, z.exe] + case.args, env=env, cwd=z.cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, preexec_fn=case.preexec)
    try:
        out, err = proc.communicate(timeout=case.timeout)
        status = proc.returncode
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        status = None
    out, err = out.decode("utf-8", "replace"), err.decode("utf-8", "replace")
    print("== %s: zelk %s (exit %s)\n-- stdout:\n%s-- stderr:\n%s" % (case.name, " ".join(case.args), status, out, err))
    return status, out, err


def check(z, case, failures):
    """Runs a case and keeps what it got wrong."""
    if case.prepare:
        case.prepare(z)
    status, out, err = run(z, case)
    wrong = []
    if status != case.status:
        wrong.append("exit %s, expected %s" % (status, case.status))
    missing = zelk_runs.regex_in_order(out, case.out)
    if missing:
        wrong.append("stdout lacks %r" % missing)
    missing = zelk_runs.regex_in_order(err, case.err)
    if missing:
        wrong.append("stderr lacks %r" % missing)
    for pattern in case.absent:
        if re.search(pattern, out + err):
            wrong.append("holds %r" % pattern)
    for w in wrong:
        failures.append("%s: %s" % (case.name, w))


def java_error(text):
    """The pattern of a stderr that is only the Java side's one line "Error: " + text."""
    return r"^\[JAVA\]Error: " + text + r"\n$"


def write_jad(z, stem, lines):
    """A descriptor of lines in the suites folder (its JAR is Games')."""
    with open(os.path.join(z.suites, stem + ".jad"), "w") as f:
        f.write("".join(line + "\n" for line in lines))


def bad_crc_jar(z, source, stem):
    """A copy of a JAR whose manifest is stored and has one byte changed: it cannot be read back."""
    path = os.path.join(z.suites, stem + ".jar")
    with zipfile.ZipFile(source) as a, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as b:
        for n in a.namelist():
            kind = zipfile.ZIP_STORED if n == "META-INF/MANIFEST.MF" else zipfile.ZIP_DEFLATED
            b.writestr(zipfile.ZipInfo(n), a.read(n), compress_type=kind)
    data = bytearray(open(path, "rb").read())
    at = data.find(b"META-INF/MANIFEST.MF") + len("META-INF/MANIFEST.MF")
    data[at + 3] ^= 0x20  # inside the stored manifest's first line
    with open(path, "wb") as f:
        f.write(bytes(data))


def block_locks(z):
    """Puts a file where the data root's lock folder goes."""
    state = os.path.join(z.root, ".platform")
    shutil.rmtree(os.path.join(state, "locks"), ignore_errors=True)
    os.makedirs(state, exist_ok=True)
    with open(os.path.join(state, "locks"), "w") as f:
        f.write("not a folder\n")


def free_locks(z):
    """Gives the lock folder its place back."""
    path = os.path.join(z.root, ".platform", "locks")
    if os.path.isfile(path):
        os.remove(path)


def manager_run(emulator, exe, work, suites, failures):
    """The manager without a browser setting and with FPDemo as the one installable file: "Web"
    shows an alert that says no browser is set; "Install from file" shows the descriptor with its
    install key labelled "Install", and the suite installs (folder, unsigned confirmation)."""
    z = zelk_runs.Zelk(emulator, exe, work)
    for name in ("FPDemo.jad", "FPDemo.jar"):
        shutil.copy(os.path.join(suites, name), z.suites)
    said = os.path.join(z.work, "manager.txt")
    web = os.path.join(z.work, "web.ppm")
    # Each wait reports its screen once it takes input: the key that follows goes at once.
    script = ["wait-window Applications",
              # Menu (the right soft key) opens on Settings: Web is its first entry.
              "key f2", "key right", "key return", "wait-text 60000 No web browser is set",
              "describe " + said, "screenshot " + web, "key f1", "wait-window Applications",
              "key f2", "key right", "key down", "key return", "wait-window Installable files",
              "key f1", "wait-text 60000 soft Install|Cancel", "describe " + said,
              "key f1", "wait-text 60000 title Choose a folder", "key f1",
              "wait-text 300000 Install it anyway?", "key f1",
              "wait-text 300000 Start the application now?", "close"]
    check(z, Case("manager", [], 0, script=script, absent=[r"input script"], timeout=900), failures)
    text = open(said).read() if os.path.exists(said) else ""
    print("-- describe:\n" + text)
    if not re.search(r"^kind 3\ntitle Information\n(.*\n)*alert No web browser is set\. The setting ZELK_BROWSER", text,
                     re.M):
        failures.append("manager: Web without a browser shows no alert saying so")
    if not os.path.exists(web):
        failures.append("manager: no screenshot of the Web alert")
    if not re.search(r"^title Information: FPDemo\nsoft Install\|Cancel\n", text, re.M):
        failures.append("manager: the descriptor's install key is not labelled Install")
    check(z, Case("manager installed", ["-list"], 0, out=[r"\[JAVA\]  Name: FPDemo\n"]), failures)


def main():
    emulator, exe, work, suites, installer_suites, missing_jar = sys.argv[1:7]
    z = zelk_runs.Zelk(emulator, exe, work)
    for name in ("Games.jad", "Games.jar", "FPDemo.jad", "FPDemo.jar"):
        shutil.copy(os.path.join(suites, name), z.suites)
    shutil.copy(os.path.join(installer_suites, "misc", "TestMidlet3.jad"), z.suites)
    z.lay_down_without(missing_jar, "radio", RADIO, "javax/")
    base = ["MIDlet-Name: Sizes", "MIDlet-Vendor: Zelk", "MIDlet-Version: 1.0", "MIDlet-Jar-URL: Games.jar"]
    write_jad(z, "size", base + ["MIDlet-Jar-Size: 12x"])
    write_jad(z, "colon", base[:2] + ["no colon on this line"] + base[2:] + ["MIDlet-Jar-Size: 10"])
    bad_crc_jar(z, os.path.join(suites, "FPDemo.jar"), "badmanifest")
    describe = os.path.join(z.work, "calculator.txt")
    refused = [USAGE]
    cases = [
        Case("unknown option", ["-bogus"], 1, err=[java_error(r"unknown option -bogus; -help shows the usage")],
             absent=refused, timeout=60),
        Case("stray argument", ["stray"], 1, err=[java_error(r"unexpected argument stray; -help shows the usage")],
             absent=refused, timeout=60),
        Case("run without a suite", ["-run"], 1, err=[java_error(r"-run needs the storage number[^\n]*")],
             absent=refused, timeout=60),
        Case("run before an option", ["-run", "-list"], 1, err=[java_error(r"-run needs the storage number[^\n]*")],
             absent=[r"No MIDlet Suites"] + refused, timeout=60),
        Case("MIDlet 0", ["-run", "0", "-midletNum", "0"], 1, err=[java_error(r"-midletNum needs .*; 0 is none")],
             absent=refused, timeout=60),
        Case("MIDlet -1", ["-midletNum", "-1"], 1, err=[java_error(r"-midletNum needs .*; -1 is none")],
             absent=refused, timeout=60),
        Case("MIDlet x", ["-midletNum", "x"], 1, err=[java_error(r"-midletNum needs .*; x is none")],
             absent=refused, timeout=60),
        Case("no URL", ["-install", "/suites/Games.jad"], 1,
             err=[r"Install of /suites/Games\.jad failed: not a URL; .* is file:///suites/Games\.jad"],
             absent=[r"JAD server not found"]),
        Case("install", ["-install", "file:///suites/Games.jad"], 0,
             out=[r"\[JAVA\]Installed SunSamples - Games from file:///suites/Games\.jad: storage number 0"],
             absent=[r"Dravo", r"\[LED\]"]),
        Case("same version", ["-install", "file:///suites/Games.jad"], 1,
             err=[r"already installed \(warning 39: 2\.0\); -force reinstalls it"]),
        Case("list on stdout", ["-list"], 0, out=[r"^\[JAVA\]\[1\] storage number 0 ", r"\[JAVA\]  Name: SunSamples"],
             absent=[r"\[LED\]"]),
        Case("rename", ["-rename", "1", "Fun"], 0, out=[r"\[JAVA\]Renamed 1 from SunSamples - Games to Fun\n"]),
        Case("remove", ["-remove", "1"], 0, out=[r"\[JAVA\]Removed Fun \(storage number 0\)\n"]),
        Case("value format", ["-install", "file:///suites/size.jad"], 1,
             err=[r"not in the proper format \(reason 29: MIDlet-Jar-Size, line 5 of the JAD\)"]),
        Case("key format", ["-install", "file:///suites/colon.jad"], 1,
             err=[r"not in the proper format \(reason 28: line 3 of the JAD: no colon on this line\)"]),
        Case("key format of a real JAD", ["-install", "file:///suites/TestMidlet3.jad"], 1,
             err=[r"\(reason 28: \?\?\?o, line 8 of the JAD\)"]),
        Case("unreadable manifest", ["-install", "file:///suites/badmanifest.jar", "-force"], 1,
             err=[r"JAR is corrupt \(reason 36: its manifest META-INF/MANIFEST\.MF cannot be read: "],
             absent=[r": null"]),
        Case("missing API at install", ["-install", "file:///suites/radio.jad", "-force"], 0,
             out=[r"\[JAVA\]Installed Radio Suite"],
             err=[r"Warning: Radio Suite uses classes this runtime does not have \(javax\.bluetooth\.LocalDevice\)"],
             absent=[r"Dravo", r"prepare "]),
        Case("missing API at run", ["-run", "1", "-midletNum", "1"], 1, out=[r"\[JAVA\]radio: startApp\n"],
             script=["wait-text 240000 ended with an error", "key f4", "wait-text 30000 title Exit", "key f4"],
             err=[r"NoClassDefFoundError \(the suite uses classes this runtime does not have: "
                  r"javax\.bluetooth\.LocalDevice\)"]),
        Case("missing API in a constructor", ["-run", "1", "-midletNum", "2"], 1,
             out=[r"\[JAVA\]pairing: constructor\n"],
             script=["wait-text 240000 could not be started", "key f4", "wait-text 30000 title Exit", "key f4"],
             err=[r"NoClassDefFoundError \(the suite uses classes this runtime does not have: "
                  r"javax\.bluetooth\.LocalDevice\)"],
             absent=[r"pairing: startApp"]),
        # The compiler's notes are no results: under a heap too small for FPDemo's compile its
        # notes (the swapping pass, the heap that ran out even so: which of them get printed
        # depends on where the heap runs out) are said on stderr, and stdout stays empty.
        Case("compiler notes on stderr", ["-Dcom.zelk.vm.heapLimit=128K", "-install", "file:///suites/FPDemo.jad",
                                          "-force"], 1, out=[r"\A\Z"],
             err=[r"\[JAVA\]Dravo[^\n]*\n", r"Install of file:///suites/FPDemo\.jad failed: [^\n]*\(reason 66"]),
        Case("console characters", ["-Dcom.zelk.vm.startClass=com.zelk.system.StartCheck", "\u00e9", "\u00ff"], 0,
             out=[r"^\[JAVA\]start arguments: \[\u00e9\] \[\u00ff\]\n$"], timeout=60),
        Case("back key on a TextField", ["-run", "2"], 0,
             script=["wait-window FP Calculator", "char 1", "char 2", "char 3", "wait-text 10000 text=123",
                     "key escape", "describe " + describe, "key f2"],
             out=[], absent=[r"\[LED\]", r"input script"]),
        Case("device trace", ["-run", "2"], 0, script=["wait-window FP Calculator", "key f2"],
             env={"ZELK_DEVICE_TRACE": "1"}, err=[r"\[LED\] 1 off"]),
        Case("failing script step", ["-run", "2"], 3, script=["wait-window A Title That Never Comes", "key f2"],
             err=[r"input script: no such window: A Title That Never Comes\n", r"input script: the run ends"]),
        Case("lock folder taken: list", ["-list"], 1, prepare=block_locks,
             err=[r"^Cannot use the data root .*root: .*\.platform/locks: Not a directory\n$"], timeout=60),
        Case("lock folder taken: install", ["-install", "file:///suites/FPDemo.jad"], 1,
             err=[r"^Cannot use the data root .*root: .*\.platform/locks: Not a directory\n$"], timeout=60),
        Case("lock folder back", ["-list"], 0, prepare=free_locks, out=[r"\[1\] storage number 1 "], timeout=60),
    ]
    # FPDemo is installed for the runs of its Calculator (storage number 2 after the radio suite).
    failures = []
    for c in cases:
        if c.name == "back key on a TextField":
            status, out, _ = run(z, Case("install FPDemo", ["-install", "file:///suites/FPDemo.jad", "-force"], 0))
            if status != 0:
                failures.append("FPDemo does not install: " + out)
        check(z, c, failures)
        if c.name == "back key on a TextField":
            said = open(describe).read() if os.path.exists(describe) else ""
            print("-- describe:\n" + said)
            if not re.search(r"^item 0 textfield focused label=[^\n]* text=12\n", said, re.M):
                failures.append("back key on a TextField: the field does not hold 12 after 1, 2, 3 and the back key")
    manager_run(emulator, exe, os.path.join(work, "manager"), suites, failures)
    return zelk_runs.verdict("command_line_test", failures)


if __name__ == "__main__":
    sys.exit(main())
