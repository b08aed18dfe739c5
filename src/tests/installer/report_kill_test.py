"""An install's status report survives the end of the process while it is tried, with the real
executable: the WTK's Games installed with MIDlet-Install-Notify naming a loopback server that
takes the connection and never answers, and the run ended by a signal (SIGINT 0.3 s and 1.3 s,
SIGTERM 0.8 s after "Installed" is said) while its report waits. Each leaves the report queued
in "notify.data" as an install whose try failed does (nine retries, the key ""); once the
server answers, the next command ("-list") sends it exactly once and the queue empties.
A save of the queue cut short: a leftover "notify.data.tmp" (holding a "902 User Cancelled"
record) is deleted by the next command unread, beside no queue file and beside one holding a
record; only that record is sent.
Usage: report_kill_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import http.server
import os
import shutil
import signal
import struct
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import zelk_runs  # noqa: E402
from http_install_test import read_notify_queue  # noqa: E402
from http_replies import read_post, reply  # noqa: E402

# Each kill: its name, the signal, and when it comes after "Installed" is said (seconds; the
# report's try takes up to 2 s).
KILLS = [("sigint-0.3", signal.SIGINT, 0.3), ("sigterm-0.8", signal.SIGTERM, 0.8), ("sigint-1.3", signal.SIGINT, 1.3)]
INSTALLED = "Installed SunSamples - Games"


class ReportServer:
    """A loopback report server: silent at first (it takes each request and never answers),
    then, once answering, it answers every report 200 and keeps (path, body) of each."""

    def __init__(self):
        """Starts serving on a port of its own, silent."""
        self.posts = []
        self.held = []  # monotonic time each report held unanswered came
        self.lock = threading.Lock()
        self.answering = False
        self.closing = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            """One connection's requests, held or answered as the server's mode says."""
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                """Logs nothing: the test prints what it checks."""

            def do_POST(self):
                """Holds the report unanswered while silent; else keeps it and answers 200."""
                with server.lock:
                    answering = server.answering
                    if not answering:
                        server.held.append(time.monotonic())
                if not answering:
                    # Silent: never answers; the connection ends with the runtime or the test.
                    server.closing.wait()
                    self.close_connection = True
                    return
                body = read_post(self)
                with server.lock:
                    server.posts.append((self.path, body.decode("latin-1")))
                reply(self, 200)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.base = "http://127.0.0.1:%d" % self.httpd.server_address[1]

    def answer(self):
        """From now on every report is answered (those held stay unanswered)."""
        with self.lock:
            self.answering = True

    def seen(self):
        """(the times reports held unanswered came, reports answered as (path, body))."""
        with self.lock:
            return list(self.held), list(self.posts)

    def close(self):
        """Ends the held connections and the server."""
        self.closing.set()
        self.httpd.shutdown()
        self.httpd.server_close()


def write_notify_queue(path, records):
    """Writes a report queue file of (retries, key or None, status, url) records, as the
    runtime's save lays them out."""

    def utf(text):
        data = text.encode("utf-8")
        return struct.pack(">H", len(data)) + data

    with open(path, "wb") as f:
        for retries, key, status, url in records:
            f.write(struct.pack(">i?", retries, key is not None) + (utf(key) if key is not None else b"")
                    + utf(status) + utf(url))


def killed_install(emulator, exe, work, wtk, name, sig, after, expect):
    """Installs Games naming a silent report server, sends sig `after` seconds after the install
    says "Installed", then checks the queue, lets the server answer and runs "-list"."""
    z = zelk_runs.Zelk(emulator, exe, os.path.join(work, name))
    server = ReportServer()
    url = server.base + "/notify"
    try:
        with open(os.path.join(wtk, "Games.jad"), "rb") as f:
            jad = f.read().rstrip(b"\r\n")
        shutil.copy(os.path.join(wtk, "Games.jar"), os.path.join(z.suites, "Games.jar"))
        with open(os.path.join(z.suites, "Told.jad"), "wb") as f:
            f.write(jad + ("\nMIDlet-Install-Notify: %s\n" % url).encode())
        queue_file = os.path.join(z.appdb, "notify.data")

        run = z.start(["-install", "file:///suites/Told.jad", "-force"])
        said = run.seen_at(INSTALLED, 300)
        alive = False
        late = None
        if said is not None:
            wait = said + after - time.monotonic()
            if wait > 0:
                time.sleep(wait)  # the kill's moment in the scenario, not a wait for an outcome
            late = time.monotonic() - said - after
            alive = run.proc.poll() is None
            if alive:
                run.proc.send_signal(sig)
        status, out, _ = run.finish(60)
        print("== %s: zelk -install file:///suites/Told.jad -force, %s %.1f s after \"Installed\" (%s s late)"
              " (exit %s)\n%s" % (name, signal.Signals(sig).name, after,
                                  None if late is None else round(late, 2), status, out))
        held, posts = server.seen()
        print("-- the report reached the silent server %s" % (
            ", ".join("%.2f s after \"Installed\"" % (t - said) for t in held) if held and said else "never"))
        expect(said is not None, "%s: the install does not say it installed" % name)
        expect(alive, "%s: the install had ended before the signal came" % name)
        expect(status == -sig, "%s: the run did not end by the signal (exit %s)" % (name, status))
        queue = read_notify_queue(queue_file)
        expect(queue == [(9, "", "900 Success", url)], "%s: queued after the kill: %r" % (name, queue))
        expect(len(held) <= 1 and posts == [], "%s: reports before the server answered: %d held, %r answered"
               % (name, len(held), posts))

        server.answer()
        status, out = z.run(["-list"])
        expect(status == 0 and "Name: SunSamples - Games" in out, "%s: -list after the kill fails" % name)
        held, posts = server.seen()
        expect(posts == [("/notify", "900 Success")], "%s: reports the answering server got: %r" % (name, posts))
        queue = read_notify_queue(queue_file)
        expect(queue is None, "%s: queued after the report went: %r" % (name, queue))
    finally:
        server.close()


def leftover_temp(emulator, exe, work, expect):
    """A "notify.data.tmp" that a save cut short left behind, with no queue file and beside one
    holding a record: the next command deletes it unread and sends only the queue's record."""
    server = ReportServer()
    server.answer()
    try:
        rows = [("no-queue", []), ("queue", [(9, "", "900 Success", server.base + "/kept")])]
        for name, committed in rows:
            z = zelk_runs.Zelk(emulator, exe, os.path.join(work, "tmp-" + name))
            os.makedirs(z.appdb, exist_ok=True)
            queue_file = os.path.join(z.appdb, "notify.data")
            if committed:
                write_notify_queue(queue_file, committed)
            write_notify_queue(queue_file + ".tmp", [(1, None, "902 User Cancelled", server.base + "/cut")])
            _, before = server.seen()
            status, out = z.run(["-list"])
            expect(status == 0, "tmp %s: -list fails" % name)
            expect(not os.path.exists(queue_file + ".tmp"), "tmp %s: notify.data.tmp is still there" % name)
            _, posts = server.seen()
            sent = posts[len(before):]
            expect(sent == [(r[3][len(server.base):], r[2]) for r in committed],
                   "tmp %s: reports sent: %r" % (name, sent))
            queue = read_notify_queue(queue_file)
            expect(queue is None, "tmp %s: queued after -list: %r" % (name, queue))
    finally:
        server.close()


def main():
    emulator, exe, work, wtk = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    failures = []

    def expect(cond, what):
        """Keeps what as a failure unless cond holds."""
        if not cond:
            failures.append(what)

    for name, sig, after in KILLS:
        killed_install(emulator, exe, work, wtk, name, sig, after, expect)
    leftover_temp(emulator, exe, work, expect)
    return zelk_runs.verdict("report_kill_test", failures)


if __name__ == "__main__":
    sys.exit(main())
