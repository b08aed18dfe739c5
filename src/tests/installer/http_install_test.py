"""Installs over HTTP with the real executable against a loopback server started here: a
suite whose descriptor and JAR the server gives (the descriptor naming a status-report URL on
the same server), a missing descriptor (404), a descriptor of the wrong media type, and a
descriptor that names a JAR on the device's own files (refused for a remote descriptor).
Checks the requests the server saw, the report it was sent and the suites listed after; a
suite whose report URL nobody answers installs and leaves the report queued in "notify.data";
a table of failing answers (403, 500, 406, a scheme other than Basic, a content encoding,
endless redirects, a JAR missing or of another size than the descriptor says, nobody
listening) each refuses the install with its reason.
Usage: http_install_test.py EMULATOR EXECUTABLE WORK SUITES"""
import http.server
import os
import re
import shutil
import socket
import struct
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
from http_replies import read_post, reply, reply_file  # noqa: E402
import zelk_runs  # noqa: E402

JAD_TYPE = "text/vnd.sun.j2me.app-descriptor"
JAR_TYPE = "application/java-archive"


class Site:
    """What the server gives and what it saw."""

    def __init__(self, suites):
        self.files = {}
        self.scripted = {}  # path -> (status, [(header, value)], body)
        self.requests = []
        self.posts = []
        self.lock = threading.Lock()
        with open(os.path.join(suites, "Games.jad"), "rb") as f:
            self.jad = f.read()
        with open(os.path.join(suites, "Games.jar"), "rb") as f:
            self.files["/Games.jar"] = (JAR_TYPE, f.read())


def handler_for(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            with site.lock:
                site.requests.append((self.command, self.path, self.headers.get("User-Agent", "")))
            if self.path in site.scripted:
                status, headers, body = site.scripted[self.path]
                reply(self, status, JAD_TYPE, body, headers)
                return
            entry = site.files.get(self.path)
            reply_file(self, entry)

        def do_POST(self):
            body = read_post(self)
            with site.lock:
                site.requests.append((self.command, self.path, self.headers.get("User-Agent", "")))
                site.posts.append((self.path, body.decode("latin-1")))
            reply(self, 200)

    return Handler


def read_notify_queue(path):
    """The records of a report queue file: (retries, key, status, url) each."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    records, at = [], 0

    def utf():
        nonlocal at
        (n,) = struct.unpack_from(">H", data, at)
        text = data[at + 2:at + 2 + n].decode("utf-8")
        at += 2 + n
        return text

    while at < len(data):
        (retries,) = struct.unpack_from(">i", data, at)
        has_key = data[at + 4] != 0
        at += 5
        key = utf() if has_key else ""
        records.append((retries, key, utf(), utf()))
    return records


def main():
    emulator, exe, work, suites = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), sys.argv[4]
    z = zelk_runs.Zelk(emulator, exe, work)
    shutil.copy(os.path.join(suites, "Games.jar"), os.path.join(z.suites, "Local.jar"))
    site = Site(suites)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d" % server.server_address[1]
    jad = site.jad.rstrip(b"\r\n") + ("\nMIDlet-Install-Notify: %s/notify\n" % base).encode()
    site.files["/Games.jad"] = (JAD_TYPE, jad)
    site.files["/Html.jad"] = ("text/html", site.jad)
    local = site.jad.replace(b"MIDlet-Jar-URL: Games.jar", b"MIDlet-Jar-URL: file:///suites/Local.jar")
    site.files["/Local.jad"] = (JAD_TYPE, local)
    env = z.env
    failures = []

    def run(*args, refused=False):
        """The output of a run; a refused install must end with status 1, anything else with 0."""
        status, out = z.run(list(args))
        if status != (1 if refused else 0):
            failures.append("exit code %s for %s" % (status, args))
        return out

    def refused_with(out, url, reason):
        """Whether out says in words that the install of url failed with that reason number."""
        return re.search(r"Install of %s failed: [^\n]*\((%s)(: [^\n]*)?\)\n" % (re.escape(url), reason), out) is not None

    def expect(cond, what):
        if not cond:
            failures.append(what)

    out = run("-install", base + "/Games.jad", "-force")
    expect("failed" not in out and "stopped" not in out, "the install over HTTP does not end cleanly")
    with site.lock:
        gets = [r for r in site.requests if r[0] == "GET"]
        posts = list(site.posts)
    expect([r[1] for r in gets] == ["/Games.jad", "/Games.jar"], "requests seen: %r" % gets)
    expect(all(r[2].startswith("Zelk/1.0 Profile/") for r in gets), "user agent: %r" % gets)
    expect(posts == [("/notify", "900 Success")], "status reports: %r" % posts)
    out = run("-list")
    expect("Name: SunSamples - Games" in out and ("Installed From: %s/Games.jad" % base) in out,
           "the suite installed over HTTP is not listed with its URL")
    for name in ("None.jad", "Html.jad", "Local.jad"):
        out = run("-install", base + "/" + name, "-force", refused=True)
        expect(refused_with(out, base + "/" + name, "reason [0-9]+"), "%s was not refused" % name)
    with site.lock:
        local_jar = [r for r in site.requests if r[1] == "/Local.jar"]
    expect(not local_jar, "a local JAR name was fetched from the server")
    out = run("-list")
    expect(out.count("Name: ") == 1, "a refused install left a suite listed")
    # A report URL on a port nobody listens on: the install still succeeds and the report
    # waits in the queue file for later retries.
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        closed = "http://127.0.0.1:%d/notify" % s.getsockname()[1]
    site.files["/Unheard.jad"] = (JAD_TYPE, site.jad.rstrip(b"\r\n") + ("\nMIDlet-Install-Notify: %s\n" % closed).encode())
    env["ZELK_DATA_ROOT"] = os.path.join(work, "root2")
    os.makedirs(env["ZELK_DATA_ROOT"])
    out = run("-install", base + "/Unheard.jad", "-force")
    expect("failed" not in out and "stopped" not in out, "the install with an unheard report URL does not end cleanly")
    queue = read_notify_queue(os.path.join(env["ZELK_DATA_ROOT"], "Windows", "appdb", "notify.data"))
    expect(queue == [(9, "", "900 Success", closed)], "queued reports: %r" % queue)
    # Failing answers, each with the reason the install must end with.
    env["ZELK_DATA_ROOT"] = os.path.join(work, "root3")
    os.makedirs(env["ZELK_DATA_ROOT"])
    site.scripted["/Forbidden.jad"] = (403, [], b"")
    site.scripted["/Broken.jad"] = (500, [], b"")
    site.scripted["/NotAcceptable.jad"] = (406, [], b"")
    site.scripted["/Digest.jad"] = (401, [("WWW-Authenticate", 'Digest realm="suites"')], b"")
    site.scripted["/Packed.jad"] = (200, [("Content-Encoding", "gzip")], site.jad)
    site.scripted["/Loop.jad"] = (302, [("Location", base + "/Loop.jad")], b"")
    size = len(site.files["/Games.jar"][1])
    site.files["/NoJar.jad"] = (JAD_TYPE, site.jad.replace(b"MIDlet-Jar-URL: Games.jar", b"MIDlet-Jar-URL: Missing.jar"))
    longer = re.sub(rb"MIDlet-Jar-Size: *\d+", b"MIDlet-Jar-Size: %d" % (size + 1), site.jad)
    site.files["/Longer.jad"] = (JAD_TYPE, longer)
    rows = (("Forbidden.jad", "reason 90"), ("Broken.jad", "reason 89"), ("NotAcceptable.jad", "reason 37"),
            ("Digest.jad", "reason 35"), ("Packed.jad", "reason 45"), ("NoJar.jad", "reason 20"),
            ("Longer.jad", "reason 31"))
    for name, reason in rows:
        out = run("-install", base + "/" + name, "-force", refused=True)
        expect(refused_with(out, base + "/" + name, reason), "%s: not refused with %s" % (name, reason))
    out = run("-install", base + "/Loop.jad", "-force", refused=True)
    with site.lock:
        loops = [r for r in site.requests if r[1] == "/Loop.jad"]
    expect(("Install of %s/Loop.jad failed: java.io.IOException: Failed to download " % base) in out and len(loops) == 6,
           "endless redirects: five followed, the sixth ends the install (%d requests)" % len(loops))
    nobody = closed.replace("/notify", "/Games.jad")
    out = run("-install", nobody, "-force", refused=True)
    expect(refused_with(out, nobody, "reason 1"), "a server nobody answers: not refused with reason 1")
    out = run("-list")
    expect("Name: " not in out, "a refused install left a suite listed")
    server.shutdown()
    return zelk_runs.verdict("http_install_test", failures)


if __name__ == "__main__":
    sys.exit(main())
