"""Suites that bring a class of a system package (java.*, javax.*) the runtime does not have, with
the real executable, headless. Such a class fails alone: the install goes on, and code that uses
it meets it as it meets a platform class the runtime lacks.
- The WTK's Games with one unused class javax.zelktest.Extra added to a copy of its JAR (the
  copied JAD's MIDlet-Jar-Size set to the new size): the install succeeds, its trace carries the
  compiler's define warning for that class, the warning line names it as refused ("System
  packages not allowed for loaded class ..."), and each of Games' three MIDlets runs from the code image to its
  screen and ends in order; with the image kept away, a launch compiling the JAR runs as well.
- The Bluetooth suite of our own (missingapi) installed twice: once with its stand-in
  javax.bluetooth.LocalDevice left in the JAR (refused as a system package's class), once
  without it (a platform class the runtime lacks). Both installs and both MIDlets' runs (one
  reaches the class in startApp, one in its constructor) say the same, but for the bundled
  class named as refused where the absent one is named as missing.
- Games with the same javax class and a class file that is no class file: the install fails
  with reason 61 naming that class in the compiler's words, as it does without the javax class.
Usage: system_class_test.py EMULATOR EXECUTABLE WORK WTK_SUITES MISSINGAPI_JAR"""
import os
import re
import struct
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

EXTRA = "javax/zelktest/Extra"
WARNING = ("Dravo Warning: define javax.zelktest.Extra: "
           "System packages not allowed for loaded class javax.zelktest.Extra")
GAMES = ["example.tilepuzzle.TilePuzzle", "example.wormgame.WormMain", "example.pushpuzzle.PushPuzzle"]
RADIO = zelk_runs.suite_attributes("Radio Suite", ["Radio, , zelk.missingapi.RadioMidlet",
                                                   "Pairing, , zelk.missingapi.PairingMidlet"])
# The MIDlets of the Bluetooth suite end with an error the user dismisses, then the manager exits.
RADIO_RUNS = [
    (1, ["wait-text 240000 ended with an error", "key f4", "wait-text 30000 title Exit", "key f4"]),
    (2, ["wait-text 240000 could not be started", "key f4", "wait-text 30000 title Exit", "key f4"]),
]


def empty_class(name):
    """The class file of an empty public class name (slashes) extending java.lang.Object."""
    pool = [b"\x01" + struct.pack(">H", len(name)) + name.encode(), b"\x07" + struct.pack(">H", 1),
            b"\x01" + struct.pack(">H", 16) + b"java/lang/Object", b"\x07" + struct.pack(">H", 3)]
    return (struct.pack(">IHHH", 0xCAFEBABE, 0, 47, len(pool) + 1) + b"".join(pool)
            + struct.pack(">HHHHHHH", 0x0021, 2, 4, 0, 0, 0, 0))


def games_copy(wtk, z, stem, extra):
    """Games.jar copied into z's suites as stem.jar with the (name, bytes) entries of extra added,
    and Games.jad copied as stem.jad naming that JAR and its size; the JAD's URL."""
    jar = os.path.join(z.suites, stem + ".jar")
    with zipfile.ZipFile(os.path.join(wtk, "Games.jar")) as src, zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            dst.writestr(info, src.read(info.filename))
        for name, data in extra:
            dst.writestr(name, data)
    with open(os.path.join(wtk, "Games.jad")) as f:
        jad = f.read()
    jad = re.sub(r"MIDlet-Jar-Size: *\d+", "MIDlet-Jar-Size: %d" % os.path.getsize(jar), jad)
    jad = re.sub(r"MIDlet-Jar-URL: *\S+", "MIDlet-Jar-URL: %s.jar" % stem, jad)
    with open(os.path.join(z.suites, stem + ".jad"), "w") as f:
        f.write(jad)
    return "file:///suites/%s.jad" % stem


def games_with_extra(c, emulator, exe, work, wtk):
    """Games with the unused javax class installs, says so, and its MIDlets run."""
    z = zelk_runs.Zelk(emulator, exe, os.path.join(work, "games"))
    url = games_copy(wtk, z, "games", [(EXTRA + ".class", empty_class(EXTRA))])
    status, out = z.run(["-Dcom.zelk.ams.trace=1", "-install", url], timeout=600, label="install Games + Extra")
    c.that(status == 0 and "Installed SunSamples - Games" in out and "failed" not in out,
           "Games with an unused javax class installs (exit %s)" % status)
    c.that(WARNING + "\n" in out, "the compiler's define warning names the class")
    c.that(re.search(r"Warning: SunSamples - Games brings classes this runtime refuses \(System packages not "
                     r"allowed for loaded class javax\.zelktest\.Extra\)", out) is not None,
           "the install names the class as refused")
    c.that("does not have" not in out, "the install does not call the bundled class missing")
    runs = [(number, midlet, False) for number, midlet in enumerate(GAMES, 1)]
    for number, midlet, in_memory in runs + [(1, GAMES[0], True)]:
        if in_memory:
            # Without its image the launch compiles the JAR, the javax class with it.
            for d, _, files in os.walk(z.root):
                for n in files:
                    if n.endswith(".obj"):
                        zelk_runs.keep_image_away(os.path.join(d, n))
        what = midlet + (" compiled in memory" if in_memory else "")
        status, out = z.run(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", str(number)], timeout=300,
                            script=["sleep 3000", "close"], label="run " + what)
        c.that(status == 0, "%s: the run ends with status 0 (exit %s)" % (what, status))
        c.that("ams: foreground " + midlet in out, "%s: its screen comes to the front" % what)
        c.that("ams: destroyed " + midlet in out, "%s: it ends in order" % what)
        from_image = re.search(r"ams: code image \S+\.obj\s*$", out, re.M) is not None
        c.that(("compiled in memory" in out) if in_memory else (from_image and "compiled in memory" not in out),
               "%s: its code comes from %s" % (what, "the launch's compile" if in_memory else "the installed image"))
        c.that("Error" not in out and "NoClassDefFoundError" not in out, "%s: nothing failed" % what)


def radio_says(emulator, exe, work, jar, leave_out):
    """Installs the Bluetooth suite (leave_out: the JAR entries left out) and runs its MIDlets;
    what the install and each run say of the suite and its missing class, and the statuses."""
    z = zelk_runs.Zelk(emulator, exe, work)
    z.lay_down(jar, "radio", RADIO)
    path = os.path.join(z.suites, "radio.jar")
    with zipfile.ZipFile(path) as src:
        entries = [(n, src.read(n)) for n in src.namelist() if leave_out is None or not n.startswith(leave_out)]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for n, data in entries:
            dst.writestr(n, data)
    jad = os.path.join(z.suites, "radio.jad")
    with open(jad) as f:
        text = re.sub(r"MIDlet-Jar-Size: \d+", "MIDlet-Jar-Size: %d" % os.path.getsize(path), f.read())
    with open(jad, "w") as f:
        f.write(text)
    said = []
    status, out = z.run(["-install", "file:///suites/radio.jad", "-force"], timeout=600, label="install radio")
    said.append(("install", status, [line for line in out.splitlines() if "Radio Suite" in line]))
    for number, script in RADIO_RUNS:
        status, out = z.run(["-run", "0", "-midletNum", str(number)], timeout=400, script=script,
                            label="run radio %d" % number)
        lines = [line for line in out.splitlines() if re.search(r"radio: |pairing: |NoClassDefFoundError", line)]
        said.append(("run %d" % number, status, lines))
    return said


# What the bundled class's words are in place of the missing class's.
MISSING_WORDS = [("uses classes this runtime does not have (javax.bluetooth.LocalDevice)",
                  "brings classes this runtime refuses (System packages not allowed for loaded class "
                  "javax.bluetooth.LocalDevice)"),
                 ("the suite uses classes this runtime does not have: javax.bluetooth.LocalDevice",
                  "the suite brings classes this runtime refuses: System packages not allowed for loaded class "
                  "javax.bluetooth.LocalDevice")]


def as_refused(lines):
    """The lines said of the missing class, with the words said of the bundled one instead."""
    out = []
    for line in lines:
        for missing, refused in MISSING_WORDS:
            line = line.replace(missing, refused)
        out.append(line)
    return out


def radio_alike(c, emulator, exe, work, jar):
    """The Bluetooth suite with its stand-in class bundled behaves as without it, the class
    named as refused where the missing one is named as missing."""
    bundled = radio_says(emulator, exe, os.path.join(work, "bundled"), jar, None)
    absent = radio_says(emulator, exe, os.path.join(work, "absent"), jar, "javax/")
    # The install succeeds; each run's MIDlet fails to start, so the run ends with status 1.
    for (what, status, lines), (_, status0, lines0), want in zip(bundled, absent, (0, 1, 1)):
        c.that(status == want and status0 == want, "%s: both end with status %d (%s, %s)"
               % (what, want, status, status0))
        c.that(lines == as_refused(lines0) and lines, "%s: the bundled javax class is met as the missing one: %s / %s"
               % (what, lines, lines0))
    c.that(any(MISSING_WORDS[0][1] in line for line in bundled[0][2]), "the install names the class as refused")
    c.that(not any("does not have" in line for _, _, lines in bundled for line in lines),
           "nothing calls the bundled class missing")
    for what, _, lines in bundled[1:]:
        c.that(any(re.search(r"NoClassDefFoundError \(the suite brings classes this runtime refuses: System "
                             r"packages not allowed for loaded class javax\.bluetooth\.LocalDevice\)", line)
                   for line in lines),
               "%s: the MIDlet's error names the class as refused" % what)


def other_fault_refused(c, emulator, exe, work, wtk):
    """A class that fails for a reason of its own still fails the install beside the javax class."""
    z = zelk_runs.Zelk(emulator, exe, os.path.join(work, "garbage"))
    url = games_copy(wtk, z, "garbage", [(EXTRA + ".class", empty_class(EXTRA)),
                                         ("example/Garbage.class", b"no class file at all")])
    status, out = z.run(["-install", url], timeout=600, label="install Games + Extra + Garbage")
    c.that(status == 1, "a class format error still fails the install (exit %s)" % status)
    failed = [line for line in out.splitlines()
              if re.search(r"failed.*\(reason 61: define example\.Garbage: class format error in example\.Garbage",
                           line)]
    c.that(len(failed) == 1, "one line names the class in the compiler's words")
    c.that("Installed" not in out, "nothing says the suite was installed")
    status, out = z.run(["-list"], label="list after the refused install")
    c.that("SunSamples" not in out, "the suite is not installed")


def main():
    emulator, exe, work, wtk, missingapi = sys.argv[1:6]
    c = screen_shots.Checks()
    os.makedirs(work, exist_ok=True)
    games_with_extra(c, emulator, exe, work, wtk)
    radio_alike(c, emulator, exe, work, missingapi)
    other_fault_refused(c, emulator, exe, work, wtk)
    return zelk_runs.verdict("system_class_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
