"""Installs every descriptor of the shared encodings folder, unchanged, with the real executable.
Each names a status-report URL and a JAR on a remote server; the runs reach the network only
through a recording proxy started here on loopback, which answers every download with 404 and
every report with 200, so nothing leaves the machine.

  1. A descriptor holding bytes that are not UTF-8 is refused with reason 29, and the words
     name the text line of the first such bytes (and the attribute, when its key comes before
     them on that line), as Python's strict decoder finds them.
  2. No failed install leaves a report queue behind: "notify.data" does not exist after any of
     them, although the descriptors that parse queued their advance "902 User Cancelled" and
     then replaced it by the report of how the install ended, which the proxy received.
     Descriptors that decode are refused for what else they hold, each sending the report its
     failure calls for.
Usage: jad_encodings_test.py EMULATOR EXECUTABLE WORK ENCODINGS_FOLDER"""
import http.server
import os
import re
import shutil
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
from http_replies import read_post, reply  # noqa: E402
import zelk_runs  # noqa: E402


class Proxy:
    """What the recording proxy saw: (method, absolute URL, body) per request."""

    def __init__(self):
        self.requests = []
        self.lock = threading.Lock()

    def seen(self):
        with self.lock:
            return list(self.requests)


def handler_for(proxy):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            with proxy.lock:
                proxy.requests.append(("GET", self.path, ""))
            reply(self, 404)

        def do_POST(self):
            body = read_post(self).decode("latin-1")
            with proxy.lock:
                proxy.requests.append(("POST", self.path, body))
            reply(self, 200)

    return Handler


# The descriptors that decode: the reason each install ends with and the report its notify
# URL receives (none where the descriptor has no readable one).
DECODABLE = {
    "ceac00.jad": (20, "907 Invalid JAR"),  # parses and queues its advance report; its JAR is not there
    "cejp04.jad": (28, "906 Invalid Descriptor"),  # the first line is not "key: value"
    "ceut08.jad": (28, None),  # UTF-16 without a byte-order mark, read as UTF-8
    "ceut09.jad": (28, None),
    "utf8bom.jad": (77, None),  # no MIDlet-Install-Notify; a JAR beside it that is not there
}


def first_undecodable(data):
    """Where the first bytes that are not UTF-8 are: (text line from 1, the key when a colon
    precedes them on their line, else None); None when the text decodes."""
    try:
        data.decode("utf-8")
        return None
    except UnicodeDecodeError as e:
        before = data[:e.start].replace(b"\r\n", b"\n").replace(b"\r", b"\n")
        line = before.count(b"\n") + 1
        start = before[before.rfind(b"\n") + 1:]
        key = start[:start.index(b":")].decode("ascii").strip() if b":" in start else None
        return line, key


def notify_url(data):
    """The descriptor's MIDlet-Install-Notify value, when it can be read as text."""
    m = re.search(rb"MIDlet-Install-Notify: *(\S+)", data)
    return m.group(1).decode("latin-1") if m else None


def main():
    emulator, exe, work, folder = sys.argv[1:5]
    z = zelk_runs.CheckedZelk(emulator, exe, work)
    proxy = Proxy()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(proxy))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    z.env["http_proxy"] = "http://127.0.0.1:%d" % server.server_address[1]
    os.makedirs(os.path.join(z.suites, "encodings"))
    names = sorted(n for n in os.listdir(folder) if n.endswith(".jad"))
    undecodable = 0
    for name in names:
        shutil.copy(os.path.join(folder, name), os.path.join(z.suites, "encodings", name))
    queue = os.path.join(z.appdb, "notify.data")
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        url = "file:///suites/encodings/" + name
        before = len(proxy.seen())
        status, out = z.zelk(["-install", url, "-force"])
        z.expect(status == 1, "%s: the install fails (status %s)" % (name, status))
        where = first_undecodable(data)
        if where is not None:
            undecodable += 1
            line, key = where
            words = "%sline %d of the JAD: bytes that are not UTF-8" % (key + ", " if key else "", line)
            expected = "Install of %s failed: A key or value is not in the proper format (reason 29: %s)" % (url, words)
            z.expect(any(line.endswith(expected) for line in out.splitlines()),
                     "%s: refused naming its line (%s)" % (name, words))
        else:
            reason, report = DECODABLE[name]
            z.expect(re.search(r"Install of %s failed: [^\n]*\(reason %d\b" % (re.escape(url), reason), out) is not None,
                     "%s decodes and is refused with reason %d" % (name, reason))
            posts = [(r[1], r[2]) for r in proxy.seen()[before:] if r[0] == "POST"]
            expected = [(notify_url(data), report)] if report else []
            z.expect(posts == expected, "%s: reports %r, expected %r" % (name, posts, expected))
        z.expect(not os.path.exists(queue), "%s: no report queue left after the failed install (%s bytes)"
                 % (name, os.path.getsize(queue) if os.path.exists(queue) else "-"))
    z.expect(undecodable == 10, "10 of the descriptors are not UTF-8 (%d)" % undecodable)
    z.expect(all(r[1].startswith("http://195.134.231.83:7070/") for r in proxy.seen()),
             "every request went to the descriptors' own server through the proxy")
    server.shutdown()
    return zelk_runs.verdict("jad_encodings_test", z.failures)


if __name__ == "__main__":
    sys.exit(main())
