"""The test runner end to end: the real executable started with the runner as its manager
against a loopback server that hands out N suites at one descriptor URL and then answers 404.
Each suite must be installed, run once (its MIDlet ends itself) and removed; after three
404s in a row the process must end on its own. A second run checks the single-step property.
Usage: tck_runner_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import http.server
import io
import os
import re
import sys
import threading
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
from http_replies import read_post, reply, reply_file  # noqa: E402
import zelk_runs  # noqa: E402

JAD_TYPE = "text/vnd.sun.j2me.app-descriptor"
JAR_TYPE = "application/java-archive"
NEXT = "/test/getNextApp.jad"


def suite(base_jar, n):
    """The descriptor and JAR of test suite n: the suite's one MIDlet ends itself at once."""
    attrs = [("MIDlet-Name", "Runner Suite %d" % n), ("MIDlet-Vendor", "Zelk"), ("MIDlet-Version", "1.%d" % n),
             ("MIDlet-1", "Ender %d,,zelk.amssuite.EndingMidlet" % n),
             ("MicroEdition-Profile", "MIDP-2.0"), ("MicroEdition-Configuration", "CLDC-1.1")]
    manifest = "Manifest-Version: 1.0\r\n" + "".join("%s: %s\r\n" % a for a in attrs)
    out = io.BytesIO()
    with zipfile.ZipFile(base_jar) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        dst.writestr("META-INF/MANIFEST.MF", manifest)
        for item in src.infolist():
            if item.filename.upper() != "META-INF/MANIFEST.MF" and not item.filename.endswith("/"):
                dst.writestr(item.filename, src.read(item.filename))
    jar = out.getvalue()
    jad = "".join("%s: %s\n" % a for a in attrs)
    jad += "MIDlet-Jar-URL: /jars/suite%d.jar\nMIDlet-Jar-Size: %d\n" % (n, len(jar))
    return jad.encode(), jar


class Site:
    """Hands out the suites in turn at the one descriptor URL; records every request."""

    def __init__(self, base_jar, count):
        self.suites = [suite(base_jar, n) for n in range(1, count + 1)]
        self.given = 0
        self.requests = []
        self.lock = threading.Lock()

    def answer(self, path):
        with self.lock:
            self.requests.append(path)
            if path == NEXT:
                if self.given >= len(self.suites):
                    return None
                self.given += 1
                return JAD_TYPE, self.suites[self.given - 1][0]
            for n in range(len(self.suites)):
                if path == "/jars/suite%d.jar" % (n + 1):
                    return JAR_TYPE, self.suites[n][1]
        return None


def handler_for(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            entry = site.answer(self.path)
            reply_file(self, entry)

        def do_POST(self):
            read_post(self)
            reply(self, 200)

    return Handler


def suite_files(root):
    """Files of installed suites or of an unfinished install anywhere below root."""
    found = []
    for folder, _, files in os.walk(root):
        for f in files:
            if re.match(r"s[0-9]+_", f) or f.startswith("t.p"):
                found.append(os.path.join(folder, f))
    return found


def main():
    emulator, exe, work, base_jar = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), sys.argv[4]
    z = zelk_runs.Zelk(emulator, exe, work)
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

    def run(*args):
        status, out = z.run(list(args), timeout=900)
        if status is None:
            failures.append("the process did not end on its own: %r" % (args,))
        else:
            expect(status == 0, "exit code %d for %r" % (status, args))
        return out

    count = 3
    site = Site(base_jar, count)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d%s" % (server.server_address[1], NEXT)
    runner = ["-Dcom.zelk.ams.Main.manager=com.zelk.ams.TCKRunner", "-DTCKRunnerMIDP.URL=" + url]

    out = run(*runner)
    started = [line for line in out.splitlines() if "suite: startApp" in line]
    expect(started == ["[JAVA]suite: startApp Runner Suite %d" % n for n in range(1, count + 1)],
           "each suite runs once, in turn: %r" % started)
    expect(out.count("tck runner: installed ") == count, "%d installs reported" % count)
    expect(out.count("tck runner: install failed: reason 2") == 3, "three missing descriptors end the run")
    expect("Exception caught in main" not in out, "no exception in the chain")
    with site.lock:
        seen = list(site.requests)
    wanted = []
    for n in range(1, count + 1):
        wanted += [NEXT, "/jars/suite%d.jar" % n]
    wanted += [NEXT] * 3
    expect(seen == wanted, "requests seen: %r" % seen)
    out = run("-list")
    expect("** No MIDlet Suites installed" in out, "each suite is removed after its run")
    expect(not suite_files(z.root), "files of removed suites are left: %r" % suite_files(z.root))

    # With the single-step property the run ends after the first suite's run and removal.
    with site.lock:
        site.given = 0
        site.requests = []
    out = run(*(runner + ["-DTCKRunnerMIDP.single=1"]))
    started = [line for line in out.splitlines() if "suite: startApp" in line]
    expect(started == ["[JAVA]suite: startApp Runner Suite 1"], "one suite runs in single mode: %r" % started)
    out = run("-list")
    expect("** No MIDlet Suites installed" in out, "the single suite is removed after its run")
    server.shutdown()
    return zelk_runs.verdict("tck_runner_test", failures)


if __name__ == "__main__":
    sys.exit(main())
