"""Installs from servers that stop, with the real executable against loopback servers started
here, under a download bound of BOUND seconds (the setting com.zelk.ams.downloadTimeout):
- a descriptor's headers and its first 40 bytes, then nothing; the descriptor, then half the
  JAR, then nothing; a server that takes the connection and never answers (for the
  descriptor, and for the JAR); a server whose queue is full, so the connection is never
  taken: each install ends within the bound plus a few seconds of the server's last byte, with
  status 1, one line on stderr saying the server stopped sending (with the reason the
  installer's table gives), nothing on stdout, no temporary file left in suite storage, and a
  "-list" right after it runs (the data root is free);
- a slow server that keeps sending (the status line a byte a second, the JAR in pieces a
  second apart, each pause shorter than the bound, the whole far longer): the suite installs.
Usage: stalled_download_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import re
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import zelk_runs  # noqa: E402

BOUND = 3
# What a stalled install may take beyond the bound: the runtime's own end under the emulator.
SLACK = 12
# A run that has not ended by then is stuck for good: it is killed and counted as a failure.
STUCK = BOUND + 60
JAD_TYPE = "text/vnd.sun.j2me.app-descriptor"
JAR_TYPE = "application/java-archive"


class Site:
    """A loopback server that answers each path with its shape and notes when it last sent."""

    def __init__(self, jad, jar):
        self.jad, self.jar = jad, jar
        self.release = threading.Event()  # ends the held connections at the test's end
        self.last_sent = {}  # path -> monotonic time of the last byte sent
        self.lock = threading.Lock()
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.base = "http://127.0.0.1:%d" % self.port
        threading.Thread(target=self._accept, daemon=True).start()

    def descriptor(self, jar_name):
        """The descriptor with the JAR at jar_name on this server."""
        return self.jad.replace(b"MIDlet-Jar-URL: FPDemo.jar", b"MIDlet-Jar-URL: " + jar_name.encode())

    def _accept(self):
        while True:
            conn, _ = self.listener.accept()
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _send(self, conn, path, data):
        conn.sendall(data)
        with self.lock:
            self.last_sent[path] = time.monotonic()

    def _hold(self, conn):
        """Keeps the connection open and silent until the test ends."""
        self.release.wait()
        conn.close()

    def _serve(self, conn):
        request = b""
        while b"\r\n\r\n" not in request:
            piece = conn.recv(4096)
            if not piece:
                conn.close()
                return
            request += piece
        path = request.split(b" ")[1].decode()
        with self.lock:
            self.last_sent[path] = time.monotonic()
        shape = getattr(self, "shape_" + path.strip("/").replace(".", "_"), None)
        if shape is None:
            self._send(conn, path, b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            conn.close()
            return
        shape(conn, path)

    @staticmethod
    def head(kind, body):
        return ("HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n" % (kind, len(body))).encode()

    def whole(self, conn, path, kind, body):
        self._send(conn, path, self.head(kind, body) + body)
        conn.close()

    # The shapes, by path.
    def shape_head40_jad(self, conn, path):
        body = self.descriptor("FPDemo.jar")
        self._send(conn, path, self.head(JAD_TYPE, body) + body[:40])
        self._hold(conn)

    def shape_halfjar_jad(self, conn, path):
        self.whole(conn, path, JAD_TYPE, self.descriptor("halfjar.jar"))

    def shape_halfjar_jar(self, conn, path):
        self._send(conn, path, self.head(JAR_TYPE, self.jar) + self.jar[:len(self.jar) // 2])
        self._hold(conn)

    def shape_silent_jad(self, conn, path):
        self._hold(conn)

    def shape_silentjar_jad(self, conn, path):
        self.whole(conn, path, JAD_TYPE, self.descriptor("silentjar.jar"))

    def shape_silentjar_jar(self, conn, path):
        self._hold(conn)

    def shape_slow_jad(self, conn, path):
        reply = self.head(JAD_TYPE, self.descriptor("slow.jar")) + self.descriptor("slow.jar")
        for i in range(5):  # "HTTP/" a byte a second: five seconds before the status line is whole
            self._send(conn, path, reply[i:i + 1])
            time.sleep(1)
        self._send(conn, path, reply[5:])
        conn.close()

    def shape_slow_jar(self, conn, path):
        self._send(conn, path, self.head(JAR_TYPE, self.jar))
        pieces = 6
        step = (len(self.jar) + pieces - 1) // pieces
        for at in range(0, len(self.jar), step):
            time.sleep(1)
            self._send(conn, path, self.jar[at:at + step])
        conn.close()


def full_listener():
    """A listener that never accepts, its queue filled: a connect to it is never completed.
    (listener, port, the connections that fill it)."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(0)
    port = s.getsockname()[1]
    fillers = []
    for _ in range(4):
        c = socket.socket()
        c.settimeout(0.5)
        try:
            c.connect(("127.0.0.1", port))
            fillers.append(c)
        except OSError:
            c.close()
            return s, port, fillers
    raise RuntimeError("the listener's queue never filled")


def run(z, args):
    """Runs zelk: (status or None when stuck, stdout, stderr, monotonic end time)."""
    proc = subprocess.Popen([z.emulator, z.exe] + args, env=z.env, cwd=z.cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    try:
        out, err = proc.communicate(timeout=STUCK)
        status = proc.returncode
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        status = None
    ended = time.monotonic()
    out, err = out.decode("utf-8", "replace"), err.decode("utf-8", "replace")
    print("== zelk %s (exit %s)\n-- stdout:\n%s-- stderr:\n%s" % (" ".join(args), status, out, err))
    return status, out, err, ended


def main():
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    with open(os.path.join(wtk, "FPDemo.jad"), "rb") as f:
        jad = f.read()
    with open(os.path.join(wtk, "FPDemo.jar"), "rb") as f:
        jar = f.read()
    site = Site(jad, jar)
    bound = "-Dcom.zelk.ams.downloadTimeout=%d" % BOUND
    failures = []

    def expect(cond, what):
        print("%s: %s" % ("ok" if cond else "FAILED", what))
        if not cond:
            failures.append(what)

    def leftovers():
        return sorted(f for f in os.listdir(z.appdb) if f.startswith("t.p")) if os.path.isdir(z.appdb) else []

    queue, queue_port, fillers = full_listener()
    # (label, URL, the path whose last byte starts the bound, what the line says, reason)
    stalls = [
        ("headers and 40 bytes of the descriptor", site.base + "/head40.jad", "/head40.jad", "nothing came for", 92),
        ("half the JAR", site.base + "/halfjar.jad", "/halfjar.jar", "nothing came for", 92),
        ("no answer to the descriptor", site.base + "/silent.jad", "/silent.jad", "no answer within", 1),
        ("no answer to the JAR", site.base + "/silentjar.jad", "/silentjar.jar", "no answer within", 19),
        ("a connection never taken", "http://127.0.0.1:%d/x.jad" % queue_port, None, "no answer within", 1),
    ]
    for label, url, path, words, reason in stalls:
        started = time.monotonic()
        status, out, err, ended = run(z, [bound, "-install", url, "-force"])
        with site.lock:
            stopped = site.last_sent.get(path, started) if path else started
        waited = ended - stopped
        expect(status == 1, "%s: the install ends with status 1 (%s)" % (label, status))
        line = "Install of %s failed: the server stopped sending: %s %d s (reason %d)" % (url, words, BOUND, reason)
        lines = [l for l in err.splitlines() if l]
        expect(len(lines) == 1 and re.fullmatch(r"(\[JAVA\])?" + re.escape(line), lines[0]) is not None,
               "%s: the one stderr line is %r (%r)" % (label, line, lines))
        expect(out == "", "%s: nothing on stdout (%r)" % (label, out))
        expect(BOUND - 0.5 <= waited <= BOUND + SLACK,
               "%s: it ended %.1f s after the server's last byte (bound %d s, slack %d s)" % (label, waited, BOUND, SLACK))
        expect(leftovers() == [], "%s: no temporary file left (%s)" % (label, leftovers()))
        status, out, err, _ = run(z, ["-list"])
        expect(status == 0 and "No MIDlet Suites installed" in out and "Another runtime" not in err,
               "%s: -list runs right after it" % label)
    site.release.set()
    for c in fillers:
        c.close()
    queue.close()

    # A server that keeps sending, each pause under the bound, the whole well over it.
    started = time.monotonic()
    status, out, err, ended = run(z, [bound, "-install", site.base + "/slow.jad", "-force"])
    expect(status == 0 and re.search(r"Installed FPDemo from %s/slow\.jad" % re.escape(site.base), out) is not None,
           "the slow server's suite installs (%s)" % status)
    expect(ended - started > 3 * BOUND, "the slow install took longer than three bounds (%.1f s)" % (ended - started))
    status, out, err, _ = run(z, ["-list"])
    expect(status == 0 and "Name: FPDemo" in out, "the slowly installed suite is listed")
    return zelk_runs.verdict("stalled_download_test", failures)


if __name__ == "__main__":
    sys.exit(main())
