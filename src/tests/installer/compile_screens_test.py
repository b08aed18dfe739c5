"""The install screens follow the compile, with the real executable, headless, driven by input
scripts: a generated suite of 1000 classes (tests/suites/largesuite.cmake) is installed
through the manager's screens ("-ginstall ... -force -manage") from a loopback server started
here, whose descriptor asks for the install status reports.
- Progress: once "Compiling" shows, its gauge takes a value of 6 or the 60s, then one of 7 or
  the 70s, then one of 8 or the 80s as the compile goes (each awaited by the script in turn:
  a gauge left at 0 fails the wait), never going back, and the suite installs ("900
  Success").
- A Cancel at the first "Compiling": the screen leaves "Compiling" for the cancelled alert
  within CANCEL_MS (the compile stops before its next class, far sooner than the compile
  ends), "902 User Cancelled" is reported, and the data root holds nothing of the suite.
- A Cancel during the download (the server holds the JAR back after its headers): the same
  cancelled alert, the same report, the same empty data root, the same exit status.
Usage: compile_screens_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import http.server
import os
import re
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

from http_replies import read_post, reply, reply_file  # noqa: E402

JAD_TYPE = "text/vnd.sun.j2me.app-descriptor"
JAR_TYPE = "application/java-archive"
NAME = "Many Suite"
ATTRIBUTES = zelk_runs.suite_attributes(NAME, ["Many, , zelk.largesuite.Main"])
# The cancelled alert must replace "Compiling" within this bound: a stop before the next class
# takes a few hundred ms at most, the rest of the compile several seconds.
CANCEL_MS = 1000
# Long enough for any step a run waits for (the download, the compile's start and end).
WAIT_MS = 120000
CANCELLED = "The installation of MIDlet was cancelled."


class Site:
    """The loopback server's files, the JAR it holds back, and what was posted."""

    def __init__(self, jar, work):
        laid = zelk_runs.lay_down_suite(os.path.join(work, "site"), jar, "many", ATTRIBUTES)
        with open(laid[:-4] + ".jar", "rb") as f:
            self.jar = f.read()
        self.files = {"/many.jar": (JAR_TYPE, self.jar)}
        self.posts = []
        self.lock = threading.Lock()
        self.release = threading.Event()  # lets the held JAR's connection end

    def descriptor(self, base, jar_name):
        """The suite's descriptor with its JAR at jar_name and its reports to base/notify."""
        return (ATTRIBUTES + "MIDlet-Jar-URL: %s\nMIDlet-Jar-Size: %d\nMIDlet-Install-Notify: %s/notify\n"
                % (jar_name, len(self.jar), base)).encode()


def handler_for(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            if self.path == "/held.jar":
                self.hold()
                return
            reply_file(self, site.files.get(self.path))

        def hold(self):
            """The JAR's headers, then nothing until the test ends."""
            self.send_response(200)
            self.send_header("Content-Type", JAR_TYPE)
            self.send_header("Content-Length", str(len(site.jar)))
            self.end_headers()
            self.wfile.flush()
            site.release.wait(300)
            self.close_connection = True

        def do_POST(self):
            body = read_post(self)
            with site.lock:
                site.posts.append((self.path, body.decode("latin-1")))
            reply(self, 200)

    return Handler


def blocks(path):
    """The blocks a script's describe commands wrote, split at their "---" lines."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [b for b in f.read().split("---\n") if b.strip()]


def compile_gauge(block):
    """The gauge's value on the "Compiling" screen a block describes, or None for another screen."""
    if "text=Compiling" not in block:
        return None
    m = re.search(r"gauge label=[^\n]* value=(\d+) max=100", block)
    return int(m.group(1)) if m else None


def suite_files(z):
    """Files of the data root's suite storage that belong to a suite or an install under way."""
    found = []
    for folder, _, files in os.walk(os.path.join(z.root, "Windows", "appdb")):
        for name in files:
            if re.match(r"s\d+_|t\.p", name):
                found.append(name)
    return found


def install(site, c, work, what, jad, script_lines):
    """One install through the screens with the script; (Zelk, exit status, output, describes)."""
    z = zelk_runs.Zelk(c.emulator, c.exe, os.path.join(work, what))
    said = os.path.join(z.work, "describe.txt")
    script = [line.replace("DESCRIBE", "describe " + said) for line in script_lines]
    with site.lock:
        del site.posts[:]
    status, out = z.run(["-ginstall", c.base + "/" + jad, "-force", "-manage"], timeout=600, script=script,
                        label=what)
    return z, status, out, blocks(said)


def progress(site, c, work):
    """The gauge follows the compile and the suite installs."""
    z, status, out, said = install(site, c, work, "progress", "many.jad", [
        "wait-text %d text=Compiling" % WAIT_MS, "DESCRIBE",
        "wait-text %d value=6" % WAIT_MS, "DESCRIBE",
        "wait-text %d value=7" % WAIT_MS, "DESCRIBE",
        "wait-text %d value=8" % WAIT_MS, "DESCRIBE",
        "wait-text %d %s" % (WAIT_MS, NAME), "close"])
    c.that(status == 0 and "not shown in" not in out,
           "the gauge of the Compiling screen reaches 6 or the 60s, 7 or the 70s, then 8 or the 80s (exit %s)"
           % status)
    values = [v for v in (compile_gauge(b) for b in said) if v is not None]
    print("gauge values seen on the Compiling screen: %s" % values)
    c.that(len(values) >= 2 and values == sorted(values) and 0 < values[-1] < 100 and len(set(values)) >= 2,
           "the Compiling screen's gauge moves forward between 0 and 100: %s" % values)
    with site.lock:
        posts = list(site.posts)
    c.that(posts == [("/notify", "900 Success")], "the install reports 900 Success: %r" % posts)
    _, listed = z.run(["-list"], label="list after the install")
    c.that("Name: %s" % NAME in listed, "the suite is installed")


def cancelled(site, c, work, what, jad, when):
    """An install cancelled by the left soft key (Cancel) once the script's wait for when is
    over, the cancelled alert then dismissed by the same key; what the
    run showed after the cancel (the describe block), its status and the reports, after the
    checks that the cancelled alert came within CANCEL_MS and nothing of the suite is left."""
    z, status, out, said = install(site, c, work, what, jad, [
        "wait-text %d %s" % (WAIT_MS, when), "key f1",
        "wait-text %d alert %s" % (CANCEL_MS, CANCELLED), "DESCRIBE",
        "key f1", "wait-text %d title Applications" % WAIT_MS, "close"])
    c.that(status == 0 and "not shown in" not in out,
           "%s: the cancelled alert replaces the screen within %d ms of the Cancel (exit %s)" % (what, CANCEL_MS, status))
    left = suite_files(z)
    c.that(not left, "%s: the data root holds nothing of the suite: %s" % (what, left))
    _, listed = z.run(["-list"], label="list after " + what)
    c.that("Name: %s" % NAME not in listed, "%s: no suite is installed" % what)
    with site.lock:
        posts = list(site.posts)
    c.that(posts == [("/notify", "902 User Cancelled")], "%s: the install reports 902 User Cancelled: %r" % (what, posts))
    return (said[0] if said else None), status, posts


def main():
    emulator, exe, work, jar = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), sys.argv[4]
    site = Site(jar, work)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    c = screen_shots.Checks()
    c.emulator, c.exe = emulator, exe
    c.base = "http://127.0.0.1:%d" % server.server_address[1]
    site.files["/many.jad"] = (JAD_TYPE, site.descriptor(c.base, "many.jar"))
    site.files["/held.jad"] = (JAD_TYPE, site.descriptor(c.base, "held.jar"))
    try:
        progress(site, c, work)
        in_compile = cancelled(site, c, work, "cancel while compiling", "many.jad", "text=Compiling")
        # The descriptor is in (the gauge at 100, where the held JAR leaves it): the JAR's
        # download waits for its first byte.
        in_download = cancelled(site, c, work, "cancel while downloading", "held.jad", "value=100 max=100")
        c.that(in_compile == in_download,
               "a cancel during the compile ends as one during the download: the same screen, status and report "
               "(%r, %r)" % (in_compile, in_download))
    finally:
        site.release.set()
        server.shutdown()
    return zelk_runs.verdict("compile_screens_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
