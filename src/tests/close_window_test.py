"""Closing the runtime's window ends the run in order, as a user meets it: a suite of our own
(tests/suites/closesuite, with a descriptor and manifest made here) is installed; while its
Form MIDlet runs, the window is closed, by the input script's close (headless) or by the
window manager's close request WM_DELETE_WINDOW through the X server (x11, run under
with_xvfb.sh). The process must end with status 0 after the MIDlet's destroyApp stored a
record, which the next run finds. Headless, a MIDlet whose destroyApp never returns must not
hold the end beyond the grace the VM loop gives it, nor does an open soft-key menu.
Usage: close_window_test.py EMULATOR EXECUTABLE WORK SUITE_JAR headless|x11 [X11_CLOSE]"""
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import zipfile

ATTRIBUTES = [
    ("MIDlet-Name", "Close Suite"),
    ("MIDlet-Vendor", "Zelk"),
    ("MIDlet-Version", "1.0"),
    ("MIDlet-1", "Saving, , zelk.closesuite.SavingFormMidlet"),
    ("MIDlet-2", "Stuck, , zelk.closesuite.StuckMidlet"),
    ("MicroEdition-Configuration", "CLDC-1.1"),
    ("MicroEdition-Profile", "MIDP-2.0"),
]


def make_suite(built_jar, folder):
    """Close.jar (the built classes with a manifest) and Close.jad in folder."""
    jar = os.path.join(folder, "Close.jar")
    manifest = "Manifest-Version: 1.0\n" + "".join("%s: %s\n" % kv for kv in ATTRIBUTES)
    with zipfile.ZipFile(built_jar) as src, zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as out:
        out.writestr("META-INF/MANIFEST.MF", manifest)
        for item in src.infolist():
            if item.filename.upper() != "META-INF/MANIFEST.MF":
                out.writestr(item, src.read(item))
    descriptor = ATTRIBUTES[:3] + [("MIDlet-Jar-URL", "Close.jar"),
                                   ("MIDlet-Jar-Size", str(os.path.getsize(jar)))] + ATTRIBUTES[3:]
    with open(os.path.join(folder, "Close.jad"), "w") as f:
        f.write("".join("%s: %s\n" % kv for kv in descriptor))


class Run:
    """One run of the executable with its output gathered as it comes, each line timed."""

    def __init__(self, emulator, exe, env, cwd, args):
        """Starts the executable with args and a thread that reads its output."""
        self.proc = subprocess.Popen([emulator, exe] + args, env=env, cwd=cwd, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.lines = []
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read)
        self.reader.start()

    def _read(self):
        """Keeps each output line with the time it came."""
        for line in iter(self.proc.stdout.readline, b""):
            with self.lock:
                self.lines.append((time.time(), line.decode("utf-8", "replace")))

    def text(self):
        """The output so far."""
        with self.lock:
            return "".join(line for _, line in self.lines)

    def seen_at(self, needle, seconds):
        """When a line holding needle came (waiting up to seconds), or None."""
        end = time.time() + seconds
        while True:
            with self.lock:
                for at, line in self.lines:
                    if needle in line:
                        return at
            if time.time() >= end or self.proc.poll() is not None:
                if self.proc.poll() is not None:
                    self.reader.join(5)
                    with self.lock:
                        for at, line in self.lines:
                            if needle in line:
                                return at
                return None
            time.sleep(0.2)

    def finish(self, seconds):
        """Waits for the end, killing the process after seconds; (status, output, end time)."""
        try:
            self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        ended = time.time()
        self.reader.join(10)
        return self.proc.returncode, self.text(), ended


def script(work, name, lines):
    """An input script file; its path."""
    path = os.path.join(work, name)
    with open(path, "w") as f:
        f.write("".join(line + "\n" for line in lines))
    return path


def check_run(failures, label, status, out, expect, reject=()):
    """Status 0, every pattern of expect found in order, none of reject."""
    print("--- %s (status %s)\n%s" % (label, status, out))
    if status != 0:
        failures.append("%s: status %s, expected 0" % (label, status))
    at = 0
    for pattern in expect:
        m = re.compile(pattern).search(out, at)
        if not m:
            failures.append("%s: missing (in order) %r" % (label, pattern))
            break
        at = m.end()
    for pattern in reject:
        if re.search(pattern, out):
            failures.append("%s: shows %r" % (label, pattern))


def main():
    """Installs the suite, closes its runs and checks what they left; 0 when all held."""
    emulator, exe, work, built_jar, mode = sys.argv[1:6]
    closer = sys.argv[6] if len(sys.argv) > 6 else None
    shutil.rmtree(work, ignore_errors=True)
    root = os.path.join(work, "root")
    cwd = os.path.join(work, "cwd")
    os.makedirs(os.path.join(root, "suites"))
    os.makedirs(cwd)
    make_suite(built_jar, os.path.join(root, "suites"))
    env = dict(os.environ)
    env.update({"ZELK_DATA_ROOT": root, "HOME": os.path.join(work, "home"), "ZELK_SCREEN": mode})
    for k in ("ZELK_DEBUG_LOG", "ZELK_INPUT_SCRIPT"):
        env.pop(k, None)
    if mode == "x11" and not env.get("DISPLAY"):
        print("no DISPLAY: run through with_xvfb.sh")
        return 1
    failures = []
    broken = [r"Assertion", r"g_formWnd", r"Exception caught in main", r"did not end within"]

    status, out, _ = Run(emulator, exe, env, cwd, ["-install", "file:///suites/Close.jad", "-force"]).finish(300)
    print("--- install (status %s)\n%s" % (status, out))
    if status != 0:
        failures.append("the install ended with status %s" % status)

    # Runs of the saving Form, each closed while it is shown: the first run's destroyApp
    # stores record 1, which the second run shows before it stores record 2; headless, a third
    # run is closed while the soft-key menu is open.
    for saved in (0, 1, 2) if mode == "headless" else (0, 1):
        label = "%s close, run %d" % (mode, saved + 1)
        shown = "saved runs: %d" % saved
        if mode == "headless":
            menu = ["key f2", "sleep 1500"] if saved == 2 else []
            env["ZELK_INPUT_SCRIPT"] = script(work, "close%d.txt" % saved, ["wait-text 240000 " + shown] + menu + ["close"])
        run = Run(emulator, exe, env, cwd, ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"])
        if mode == "x11":
            if run.seen_at("closesuite: startApp saved %d" % saved, 240) is None:
                failures.append("%s: the Form never showed" % label)
            else:
                sent = subprocess.run([emulator, closer, "Saving form", "60"], env=env, cwd=cwd,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
                print(sent.stdout.decode("utf-8", "replace"))
                if sent.returncode != 0:
                    failures.append("%s: no close request could be sent (%d)" % (label, sent.returncode))
        status, out, _ = run.finish(300)
        check_run(failures, label, status, out,
                  [r"closesuite: startApp saved %d\n" % saved,
                   r"closesuite: destroyApp \w+ stored record %d\n" % (saved + 1)], broken)
    env.pop("ZELK_INPUT_SCRIPT", None)

    if mode == "headless":
        # A destroyApp that never returns: the close still ends the process, once the VM loop's
        # grace (10 s) is over, with status 0.
        env["ZELK_INPUT_SCRIPT"] = script(work, "stuck.txt", ["wait-text 240000 this MIDlet never ends", "close"])
        run = Run(emulator, exe, env, cwd, ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "2"])
        stuck = run.seen_at("closesuite: stuck destroyApp", 300)
        status, out, ended = run.finish(120)
        check_run(failures, "stuck destroyApp", status, out,
                  [r"closesuite: stuck startApp\n", r"closesuite: stuck destroyApp \w+\n",
                   r"did not end within 10000 ms of the shutdown request; ended\n"],
                  [r"Assertion", r"g_formWnd"])
        if stuck is not None and ended - stuck > 60:
            failures.append("the stuck MIDlet held the end for %.0f s" % (ended - stuck))

    for f in failures:
        print("FAIL: " + f)
    print("close_window_test: %d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
