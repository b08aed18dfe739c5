"""Runs of the real executable for the end-to-end tests: a work folder with a fresh data root
and a working folder of its own, the environment every run starts from (headless, nothing of
the caller's debug log, input script, sound sink or screen size), suites of our own laid down
as a descriptor and JAR, input scripts written beside them, runs that end or are killed at a
time-out, runs watched line by line while they go on, and the verdict line every test closes
with."""
import os
import re
import shutil
import subprocess
import threading
import time
import zipfile

import screen_shots

# Settings of the caller's shell that would change what a run does; each run sets its own.
# The host's proxy settings, which the runtime takes when no option names a proxy: a test's
# loopback servers must be reached directly.
PROXY_VARIABLES = ("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY")
CLEARED = ("ZELK_DEBUG_LOG", "ZELK_INPUT_SCRIPT", "ZELK_AUDIO_SINK", "ZELK_MSGBOX_ANSWER", "ZELK_KILL_AT_FILE_CHANGE",
           "ZELK_SCREEN_SIZE", "ZELK_DEVICE_TRACE", "ZELK_BROWSER") + PROXY_VARIABLES


def lay_down_suite(suites, jar, stem, attributes):
    """Lays a suite of our own into the folder suites as stem.jar (jar's entries with a manifest
    of the attributes in place of its own) and stem.jad (the attributes with the JAR's place and
    size); the JAD's path."""
    os.makedirs(suites, exist_ok=True)
    installed = os.path.join(suites, stem + ".jar")
    with zipfile.ZipFile(jar) as src, zipfile.ZipFile(installed, "w", zipfile.ZIP_DEFLATED) as dst:
        dst.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n" + attributes)
        for name in src.namelist():
            if name.upper() != "META-INF/MANIFEST.MF":
                dst.writestr(name, src.read(name))
    jad = os.path.join(suites, stem + ".jad")
    with open(jad, "w") as f:
        f.write(attributes + "MIDlet-Jar-URL: %s.jar\nMIDlet-Jar-Size: %d\n" % (stem, os.path.getsize(installed)))
    return jad


class Zelk:
    """The executable under its emulator with a work folder of its own: work/root is the data
    root (with an empty root/suites), work/cwd the working folder, work/home the home."""

    def __init__(self, emulator, exe, work, screen="headless"):
        """Empties work and lays down its folders; the environment of every run."""
        self.emulator, self.exe, self.work = emulator, os.path.abspath(exe), os.path.abspath(work)
        shutil.rmtree(self.work, ignore_errors=True)
        self.root = os.path.join(self.work, "root")
        self.cwd = os.path.join(self.work, "cwd")
        self.suites = os.path.join(self.root, "suites")
        self.appdb = os.path.join(self.root, "Windows", "appdb")
        os.makedirs(self.suites)
        os.makedirs(self.cwd)
        self.env = dict(os.environ, ZELK_DATA_ROOT=self.root, HOME=os.path.join(self.work, "home"), ZELK_SCREEN=screen)
        for k in CLEARED:
            self.env.pop(k, None)
        self.count = 0

    def lay_down(self, jar, stem, attributes):
        """Lays a suite of our own into root/suites (see lay_down_suite); the JAD's path."""
        return lay_down_suite(self.suites, jar, stem, attributes)

    def lay_down_without(self, jar, stem, attributes, leave_out):
        """Lays a suite of our own down (see lay_down) without the JAR entries whose names begin
        with leave_out (the stand-ins of an API the runtime lacks); the JAD's path."""
        jad = self.lay_down(jar, stem, attributes)
        path = os.path.join(self.suites, stem + ".jar")
        with zipfile.ZipFile(path) as src:
            entries = [(n, src.read(n)) for n in src.namelist() if not n.startswith(leave_out)]
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
            for n, data in entries:
                dst.writestr(n, data)
        with open(jad) as f:
            text = re.sub(r"MIDlet-Jar-Size: \d+", "MIDlet-Jar-Size: %d" % os.path.getsize(path), f.read())
        with open(jad, "w") as f:
            f.write(text)
        return jad

    def script(self, lines, name=None):
        """An input script of lines (a list, or text as it stands) in the work folder; its path."""
        self.count += 1
        path = os.path.join(self.work, name or "script-%d.txt" % self.count)
        with open(path, "w") as f:
            f.write(lines if isinstance(lines, str) else "".join(line + "\n" for line in lines))
        return path

    def _command(self, args, exe):
        """The command line of a run of exe (the suite's executable when None) with args."""
        return [self.emulator, exe or self.exe] + list(args)

    def _env(self, script, env):
        """The environment of one run: the common one, the input script, then env's settings."""
        out = dict(self.env)
        if script is not None:
            out["ZELK_INPUT_SCRIPT"] = self.script(script)
        out.update(env or {})
        return out

    def run(self, args, timeout=300, script=None, env=None, exe=None, label=None, leds=True):
        """Runs to the end, killed after timeout seconds; prints the output under label (the
        arguments when None) and returns (exit status, or None when killed; output). script holds
        the lines (a list, or text) of a new input script for this run; leds False leaves the
        notification LED's lines out of the output."""
        proc = subprocess.Popen(self._command(args, exe), env=self._env(script, env), cwd=self.cwd,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            out, _ = proc.communicate(timeout=timeout)
            status = proc.returncode
        except subprocess.TimeoutExpired:
            proc.kill()
            out, _ = proc.communicate()
            status = None
        text = out.decode("utf-8", "replace")
        if not leds:
            text = "\n".join(line for line in text.splitlines() if not line.startswith("[LED]"))
        print("== %s (exit %s)\n%s" % (label or "zelk " + " ".join(args), status, text))
        return status, text

    def install(self, url, *more, **kw):
        """Runs "-install url -force" and more arguments; (status, output) as run gives them."""
        return self.run(["-install", url, "-force"] + list(more), **kw)

    def install_own(self, checks, jar, stem, attributes, timeout=300):
        """Lays a suite of our own down (see lay_down) and installs it from its descriptor,
        checking that the install succeeds and says nothing failed."""
        self.lay_down(jar, stem, attributes)
        status, out = self.install("file:///suites/%s.jad" % stem, timeout=timeout)
        return checks.that(status == 0 and "failed" not in out, "the suite installs from its descriptor")

    def start(self, args, script=None, env=None, exe=None):
        """Starts a run and returns it as a Run while it goes on."""
        return Run(self._command(args, exe), self._env(script, env), self.cwd)


class CheckedZelk(Zelk):
    """A Zelk that keeps its test's checks: expect(ok, what) prints each and keeps what the
    failed ones said in failures."""

    def __init__(self, emulator, exe, work):
        """A fresh work folder; no check made yet."""
        Zelk.__init__(self, emulator, exe, work)
        self.checks = screen_shots.Checks()
        self.expect = self.checks.that
        self.failures = self.checks.failures

    def zelk(self, args, script=None):
        """Runs the executable; (exit status or None when it did not end, output without the
        notification LED's lines)."""
        return self.run(args, script=script, leds=False)


def keep_image_away(image):
    """Deletes the code image file image and lays a read-only file where a launch writes the
    image beside its place (image + ".new"), so that launches cannot write it again and compile
    the suite in memory."""
    if os.path.exists(image):
        os.remove(image)
    with open(image + ".new", "wb") as f:
        f.write(b"kept away")
    os.chmod(image + ".new", 0o444)


def suite_attributes(name, midlets, vendor="Zelk", more=()):
    """The attributes of a suite of our own as descriptor lines: its name, vendor and version
    1.0, MIDlet-<n> for each "label, icon, class" of midlets, the further (key, value) pairs,
    then CLDC 1.1 and MIDP 2.0."""
    pairs = [("MIDlet-Name", name), ("MIDlet-Vendor", vendor), ("MIDlet-Version", "1.0")]
    pairs += [("MIDlet-%d" % (i + 1), m) for i, m in enumerate(midlets)]
    pairs += list(more) + [("MicroEdition-Configuration", "CLDC-1.1"), ("MicroEdition-Profile", "MIDP-2.0")]
    return "".join("%s: %s\n" % kv for kv in pairs)


class Run:
    """One run of the executable with its output gathered as it comes, each line timed."""

    def __init__(self, command, env, cwd):
        """Starts the command and a thread that reads its output."""
        self.proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = []
        self.ended = False  # the output reached its end (the process closed it)
        # Guards lines and ended; notified at every line and at the end, so waiting for a line
        # wakes as it comes.
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read)
        self.reader.start()

    def _read(self):
        """Keeps each output line with the time it came."""
        for line in iter(self.proc.stdout.readline, b""):
            with self.lock:
                self.lines.append((time.monotonic(), line.decode("utf-8", "replace")))
                self.lock.notify_all()
        with self.lock:
            self.ended = True
            self.lock.notify_all()

    def text(self):
        """The output so far."""
        with self.lock:
            return "".join(line for _, line in self.lines)

    def _found(self, needle):
        """When the first line holding needle came, or None."""
        with self.lock:
            for at, line in self.lines:
                if needle in line:
                    return at
        return None

    def seen_at(self, needle, seconds):
        """When a line holding needle came, waiting up to seconds or until the output ends (the
        process ended); None when none did. Woken by each line as it comes."""
        end = time.monotonic() + seconds
        with self.lock:
            while True:
                at = self._found(needle)
                left = end - time.monotonic()
                if at is not None or self.ended or left <= 0:
                    return at
                self.lock.wait(left)

    def wait_for(self, needle, seconds):
        """Whether a line holding needle came within seconds (or before the process ended)."""
        return self.seen_at(needle, seconds) is not None

    def finish(self, seconds):
        """Waits for the end, killing the process after seconds; (status, output, end time)."""
        try:
            self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        ended = time.monotonic()
        self.reader.join(10)
        return self.proc.returncode, self.text(), ended


def check_code_source(c, what, out, in_memory):
    """Checks (through c.that) where a traced launch took the suite's code from: the suite's code
    image, with nothing compiled, or (in_memory) a compile of the JAR at launch."""
    if in_memory:
        c.that("compiled in memory" in out, "%s: the suite is compiled in memory at launch" % what)
    else:
        c.that(re.search(r"ams: code image \S+\.obj", out) is not None and "compiled in memory" not in out
               and "Compiling" not in out, "%s: the code comes from the suite's code image, nothing compiles" % what)


def check_exact_lines(c, what, lines, expected):
    """Checks (through c.that) that lines are exactly the expected ones, naming the first
    differences."""
    wrong = [(i, e, lines[i] if i < len(lines) else None) for i, e in enumerate(expected)
             if i >= len(lines) or lines[i] != e]
    c.that(not wrong and len(lines) == len(expected),
           "%s: the %d lines the generator worked out, exactly (first differences: %s)"
           % (what, len(expected), wrong[:3] or lines[len(expected):][:3]))


def in_order(text, needles):
    """The first needle not found after the previous one, or None when all are."""
    at = 0
    for n in needles:
        i = text.find(n, at)
        if i < 0:
            return n
        at = i + len(n)
    return None


def regex_in_order(text, patterns):
    """The first pattern without a match after the previous one's match, or None when all match."""
    at = 0
    for pattern in patterns:
        m = re.compile(pattern).search(text, at)
        if not m:
            return pattern
        at = m.end()
    return None


def verdict(name, failures):
    """Prints each failure and the closing count; the exit status of the test."""
    for f in failures:
        print("FAILED: " + f)
    print("%s: %d failure(s)" % (name, len(failures)))
    return 1 if failures else 0
