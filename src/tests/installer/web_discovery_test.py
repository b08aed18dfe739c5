"""Web discovery against a real HTTP server started here on loopback: the manager's page
browser (run by the test image's ManagerRun in its "web" mode) lists a page's suite and page
links (HREF in capitals, blanks around "=", a quoted ".JAD" target, a numeric character
reference), follows a nested page, reports a page without usable links and a missing page
(a 404 is no page), drops links to other schemes than http and https, and installs a listed
suite from the server into a fresh data root. Then the install screens: cancel on the
descriptor, on a warning and on the confirmation, a warning continued, and the login a 401
asks for (the server must see the credentials).
Usage: web_discovery_test.py EMULATOR VMTESTS WORK SUITES"""
import base64
import http.server
import os
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
from http_replies import read_post, reply, reply_file  # noqa: E402
import zelk_runs  # noqa: E402

JAD_TYPE = "text/vnd.sun.j2me.app-descriptor"
JAR_TYPE = "application/java-archive"
HTML_TYPE = "text/html; charset=iso-8859-1"
PRIVATE = "/suites/private/Games.jad"
LOGIN = "Basic " + base64.b64encode(b"tester:secret word").decode()


def pages(suites):
    """Path to (media type, body) of everything the server gives."""
    with open(os.path.join(suites, "FPDemo.jad"), "rb") as f:
        jad = f.read()
    with open(os.path.join(suites, "FPDemo.jar"), "rb") as f:
        jar = f.read()
    with open(os.path.join(suites, "Games.jad"), "rb") as f:
        games = f.read()
    # A remote page may lead only to http and https: the file and socket links are dropped.
    index = ("<html><body><p>Suites</p><A HREF = \"FPDEMO.JAD\">Floating  point &#68;emo</A>\n"
             "<a href=more.html>More &amp; more</a><a href=\"notes.txt\">Notes</a>\n"
             "<a href=\"file:///suites/FPDEMO.JAD\">Local copy</a><a href=\"socket://127.0.0.1:9/x.jad\">Raw</a>"
             "</body></html>\n")
    more = "<a href=\"index.html\" >Back</a> <a href=\"/suites/FPDEMO.JAD\">Again</a>\n"
    empty = "<a href=\"picture.png\">A picture</a> no suites here\n"
    return {
        "/suites/index.html": (HTML_TYPE, index.encode("latin-1")),
        "/suites/more.html": (HTML_TYPE, more.encode("latin-1")),
        "/suites/empty.html": (HTML_TYPE, empty.encode("latin-1")),
        "/suites/FPDEMO.JAD": (JAD_TYPE, jad),
        "/suites/FPDemo.jar": (JAR_TYPE, jar),
        PRIVATE: (JAD_TYPE, games),
    }


def handler_for(files, seen, logins, lock):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            with lock:
                seen.append(self.path)
            if self.path == PRIVATE:
                given = self.headers.get("Authorization")
                with lock:
                    logins.append(given)
                if given != LOGIN:
                    reply(self, 401, headers=[("WWW-Authenticate", 'Basic realm="suites"')])
                    return
            entry = files.get(self.path)
            reply_file(self, entry)

        def do_POST(self):
            read_post(self)
            reply(self, 200)

    return Handler


def main():
    emulator, vmtests, work, suites = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), sys.argv[4]
    z = zelk_runs.Zelk(emulator, vmtests, work)
    seen = []
    logins = []
    lock = threading.Lock()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(pages(suites), seen, logins, lock))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/suites/" % server.server_address[1]
    failures = []
    code, out = z.run(["-Dcom.zelk.vm.startClass=com.zelk.vmtests.ManagerRun", "web", base], timeout=480)
    if code != 0:
        failures.append("exit code %s" % code)
    if " passed, 0 failed" not in out or "[JAVA]0 passed" in out:
        failures.append("the page browser's checks did not all pass")
    with lock:
        got = list(seen)
    for path in ("/suites/index.html", "/suites/more.html", "/suites/empty.html", "/suites/none.html",
                 "/suites/FPDEMO.JAD", "/suites/FPDemo.jar"):
        if path not in got:
            failures.append("the server was not asked for %s: %r" % (path, got))
    with lock:
        asked = list(logins)
    if not asked or asked[0] is not None or asked[-1] != LOGIN:
        failures.append("the protected descriptor was not asked for first without, then with the login: %r" % asked)
    if "/suites/private/Games.jar" in got:
        failures.append("the JAR of a descriptor cancelled on its screen was fetched")
    for path in got:
        if path.startswith("/x.jad") or path.endswith("notes.txt"):
            failures.append("a link that is not a suite or page was followed: %s" % path)
    server.shutdown()
    return zelk_runs.verdict("web_discovery_test", failures)


if __name__ == "__main__":
    sys.exit(main())
