"""Status reports to a server that takes the connection and never answers, with the real
executable: the WTK's Games with MIDlet-Install-Notify and MIDlet-Delete-Notify naming such a
server on loopback. The install, and each of the "-list" runs after it, ends within a few
seconds of the same command with no report to send (measured first, in this run), and the
install says its outcome before it tries its own report; each run
tries the queued reports once (the server sees a connection for each, and each try costs the
report one retry), and what it could not send stays queued in "notify.data". The remove
queues its deletion report beside the install's, and the next "-list" tries both.
Usage: silent_report_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import shutil
import socket
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import zelk_runs  # noqa: E402
from http_install_test import read_notify_queue  # noqa: E402

# What a command with silent reports may take beyond the same command without any: the
# runtime's own bound on a pass over the queue and on its own report, with room for the
# emulator's jitter; far below the download bound (30 s) that reports once waited.
SLACK = 12


class SilentServer:
    """Takes every connection and never answers; counts the connections taken."""

    def __init__(self):
        self.held = []
        self.times = []  # monotonic time each connection was taken
        self.lock = threading.Lock()
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.url = "http://127.0.0.1:%d/notify" % self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            conn, _ = self.listener.accept()
            with self.lock:
                self.held.append(conn)
                self.times.append(time.monotonic())

    def taken(self):
        """How many connections the server has taken so far."""
        with self.lock:
            return len(self.held)


def timed(z, args):
    """(status, output, seconds) of one run."""
    start = time.monotonic()
    status, out = z.run(args, timeout=300)
    return status, out, time.monotonic() - start


def main():
    emulator, exe, work, wtk = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    z = zelk_runs.Zelk(emulator, exe, work)
    server = SilentServer()
    with open(os.path.join(wtk, "Games.jad"), "rb") as f:
        jad = f.read().rstrip(b"\r\n")
    shutil.copy(os.path.join(wtk, "Games.jar"), os.path.join(z.suites, "Games.jar"))
    with open(os.path.join(z.suites, "Plain.jad"), "wb") as f:
        f.write(jad + b"\n")
    notify = ("\nMIDlet-Install-Notify: %s\nMIDlet-Delete-Notify: %s\n" % (server.url, server.url)).encode()
    with open(os.path.join(z.suites, "Silent.jad"), "wb") as f:
        f.write(jad + notify)
    queue_file = os.path.join(z.appdb, "notify.data")
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

    # The usual times, with nothing to report: an install (then removed) and a "-list".
    status, out, usual_install = timed(z, ["-install", "file:///suites/Plain.jad", "-force"])
    expect(status == 0 and "Installed" in out, "the suite without reports does not install")
    status, out, usual_list = timed(z, ["-list"])
    expect(status == 0, "-list fails")
    z.run(["-remove", "all"])
    expect(server.taken() == 0 and read_notify_queue(queue_file) is None, "reports without a notify URL")

    start = time.monotonic()
    run = z.start(["-install", "file:///suites/Silent.jad", "-force"])
    said = run.seen_at("Installed SunSamples - Games", 300)
    status, out, ended = run.finish(300)
    took = ended - start
    print("== zelk -install file:///suites/Silent.jad -force (exit %s)\n%s" % (status, out))
    expect(status == 0 and said is not None, "the install with a silent report server fails")
    # The outcome is said before its report is tried, not after the report's wait.
    with server.lock:
        tried = server.times[0] if server.times else None
    expect(said is not None and tried is not None and said < tried + 1.0,
           "the install said its outcome %s s after its report was tried"
           % (None if said is None or tried is None else round(said - tried, 1)))
    expect(took <= usual_install + SLACK, "the install took %.1f s, %.1f s without a report" % (took, usual_install))
    expect(server.taken() == 1, "the install's report was tried %d times" % server.taken())
    expect(read_notify_queue(queue_file) == [(9, "", "900 Success", server.url)],
           "queued after the install: %r" % read_notify_queue(queue_file))
    for n in range(1, 4):
        status, out, took = timed(z, ["-list"])
        expect(status == 0 and "Name: SunSamples - Games" in out, "-list %d fails" % n)
        expect(took <= usual_list + SLACK, "-list %d took %.1f s, %.1f s without a report" % (n, took, usual_list))
        expect(server.taken() == 1 + n, "after -list %d the server took %d connections" % (n, server.taken()))
    expect(read_notify_queue(queue_file) == [(6, "", "900 Success", server.url)],
           "queued after three -list: %r" % read_notify_queue(queue_file))

    status, out, took = timed(z, ["-remove", "1"])
    expect(status == 0, "the remove fails")
    expect(took <= usual_list + SLACK, "the remove took %.1f s" % took)
    before = server.taken()
    status, out, took = timed(z, ["-list"])
    expect(took <= usual_list + SLACK, "-list with two silent reports took %.1f s" % took)
    expect(server.taken() == before + 2, "the next -list tried %d of the two reports" % (server.taken() - before))
    queue = read_notify_queue(queue_file)
    expect(queue is not None and [r[2] for r in queue] == ["900 Success", "912 Deletion Notification"]
           and [r[0] for r in queue] == [4, 0],
           "queued after the remove and a -list: %r" % queue)
    return zelk_runs.verdict("silent_report_test", failures)


if __name__ == "__main__":
    sys.exit(main())
