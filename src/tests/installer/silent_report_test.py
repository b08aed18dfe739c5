"""Status reports to a server that takes the connection and never answers, with the real
executable: the WTK's Games with MIDlet-Install-Notify and MIDlet-Delete-Notify naming such a
server on loopback. The install, and each of the "-list" runs after it, ends within a few
seconds of the same command with no report to send (measured first, in this run), and the
install says its outcome before it tries its own report; each run
tries the queued reports once (the server sees a connection for each, and each try costs the
report one retry), and what it could not send stays queued in "notify.data". The remove says
"Removed" before it tries any report and queues its deletion report beside the install's, and
the next "-list" tries both. In data roots of their own, each against its usual time:
- a report server that takes the report and answers a byte every 1.5 s: the install and a
  "-list" end within the one budget of a command's reports, and the report stays queued;
- three suites (FPDemo, Games, UIDemo) installed in turn, each naming the silent server under
  a path of its own: each install ends within that budget, says "Installed" before any report
  is tried, and tries no report twice (the server reads the paths); all three stay queued;
- an install that fails (a wrong MIDlet-Jar-Size) naming the silent server: the failure is
  said within a second of the same failure without a report, and the run ends within the
  budget.
Usage: silent_report_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import re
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
# What a command may take beyond its usual time when its reports share one budget (4 s), with
# room for the emulator's jitter; below what a command's reports cost when they did not share
# one (a pass at start, a pass after the install, the install's own: 10 s).
BUDGET_SLACK = 7
# A whole HTTP answer of 57 bytes, which the trickling server sends a byte at a time.
ANSWER = b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"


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
            self._took(conn)

    def _took(self, conn):
        """What the server does with a connection it took: nothing."""

    def taken(self):
        """How many connections the server has taken so far."""
        with self.lock:
            return len(self.held)

    def paths(self, since=0):
        """The request paths of the connections taken from the since-th on (those whose request
        line came; read without answering)."""
        with self.lock:
            held = self.held[since:]
        out = []
        for conn in held:
            conn.settimeout(0.5)
            try:
                line = conn.recv(4096).split(b"\r\n", 1)[0].decode("latin-1")
            except OSError:
                continue
            parts = line.split(" ")
            if len(parts) >= 2:
                out.append(parts[1])
        return out


class TricklingServer(SilentServer):
    """Takes the report and sends its whole answer one byte every 1.5 s."""

    def _took(self, conn):
        """Answers the connection a byte at a time, on a thread of its own."""
        threading.Thread(target=self._trickle, args=(conn,), daemon=True).start()

    @staticmethod
    def _trickle(conn):
        try:
            conn.recv(4096)
            for i in range(len(ANSWER)):
                conn.sendall(ANSWER[i:i + 1])
                time.sleep(1.5)
        except OSError:
            pass


def timed(z, args):
    """(status, output, seconds) of one run."""
    start = time.monotonic()
    status, out = z.run(args, timeout=300)
    took = time.monotonic() - start
    print("-- took %.1f s" % took)
    return status, out, took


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

    before = server.taken()
    start = time.monotonic()
    run = z.start(["-remove", "1"])
    said = run.seen_at("Removed SunSamples - Games", 300)
    status, out, ended = run.finish(300)
    print("== zelk -remove 1 (exit %s)\n%s" % (status, out))
    expect(status == 0 and said is not None, "the remove fails")
    with server.lock:
        tried = server.times[before] if len(server.times) > before else None
    expect(said is not None and (tried is None or said < tried + 0.5),
           "the remove said \"Removed\" %.1f s after it tried a report" % ((said or 0) - (tried or 0)))
    expect(ended - start <= usual_list + SLACK, "the remove took %.1f s" % (ended - start))
    # After its outcome it tries the install's report; its own deletion report waits.
    expect(server.taken() == before + 1, "the remove tried %d reports" % (server.taken() - before))
    before = server.taken()
    status, out, took = timed(z, ["-list"])
    expect(took <= usual_list + SLACK, "-list with two silent reports took %.1f s" % took)
    expect(server.taken() == before + 2, "the next -list tried %d of the two reports" % (server.taken() - before))
    queue = read_notify_queue(queue_file)
    expect(queue is not None and [r[2] for r in queue] == ["900 Success", "912 Deletion Notification"]
           and [r[0] for r in queue] == [4, 0],
           "queued after the remove and a -list: %r" % queue)
    trickling_report(emulator, exe, os.path.join(work, "trickle"), jad, wtk, expect)
    three_installs(emulator, exe, os.path.join(work, "three"), wtk, expect)
    failed_install(emulator, exe, os.path.join(work, "failed"), jad, wtk, expect)
    return zelk_runs.verdict("silent_report_test", failures)


def said_and_ended(z, args, needle):
    """Runs args watching for needle: (status, output, seconds until needle or None, seconds
    until the end, monotonic start)."""
    start = time.monotonic()
    run = z.start(args)
    said = run.seen_at(needle, 300)
    status, out, ended = run.finish(300)
    print("== zelk %s (exit %s)\n%s-- said at %s, ended at %.1f s" % (
        " ".join(args), status, out, "never" if said is None else "%.1f s" % (said - start), ended - start))
    return status, out, None if said is None else said - start, ended - start, start


def trickling_report(emulator, exe, work, jad, wtk, expect):
    """A report server that answers a byte every 1.5 s costs a command one budget, not the
    answer's 85 s; the report stays queued."""
    z = zelk_runs.Zelk(emulator, exe, work)
    server = TricklingServer()
    shutil.copy(os.path.join(wtk, "Games.jar"), os.path.join(z.suites, "Games.jar"))
    with open(os.path.join(z.suites, "Plain.jad"), "wb") as f:
        f.write(jad + b"\n")
    with open(os.path.join(z.suites, "Slow.jad"), "wb") as f:
        f.write(jad + ("\nMIDlet-Install-Notify: %s\n" % server.url).encode())
    queue_file = os.path.join(z.appdb, "notify.data")
    status, out, usual_install = timed(z, ["-install", "file:///suites/Plain.jad", "-force"])
    expect(status == 0, "trickle: the suite without reports does not install")
    status, out, usual_list = timed(z, ["-list"])
    z.run(["-remove", "all"])
    status, out, said, took, _ = said_and_ended(z, ["-install", "file:///suites/Slow.jad", "-force"],
                                                "Installed SunSamples - Games")
    expect(status == 0 and said is not None, "trickle: the install fails")
    expect(took <= usual_install + BUDGET_SLACK,
           "trickle: the install took %.1f s, %.1f s without a report" % (took, usual_install))
    expect(server.taken() == 1, "trickle: the install tried its report %d times" % server.taken())
    expect(read_notify_queue(queue_file) == [(9, "", "900 Success", server.url)],
           "trickle: queued after the install: %r" % read_notify_queue(queue_file))
    status, out, took = timed(z, ["-list"])
    expect(took <= usual_list + BUDGET_SLACK, "trickle: -list took %.1f s, %.1f s without a report"
           % (took, usual_list))
    expect(read_notify_queue(queue_file) == [(8, "", "900 Success", server.url)],
           "trickle: queued after a -list: %r" % read_notify_queue(queue_file))


def three_installs(emulator, exe, work, wtk, expect):
    """Three suites installed in turn naming the silent server: each install within one budget
    of its usual time, its outcome said before any report, no report tried twice."""
    z = zelk_runs.Zelk(emulator, exe, work)
    server = SilentServer()
    names = [("FPDemo", "FPDemo"), ("Games", "SunSamples - Games"), ("UIDemo", "UIDemo")]
    usual = {}
    for stem, _ in names:
        shutil.copy(os.path.join(wtk, stem + ".jar"), os.path.join(z.suites, stem + ".jar"))
        with open(os.path.join(wtk, stem + ".jad"), "rb") as f:
            text = f.read().rstrip(b"\r\n")
        with open(os.path.join(z.suites, stem + ".jad"), "wb") as f:
            f.write(text + b"\n")
        status, out, usual[stem] = timed(z, ["-install", "file:///suites/%s.jad" % stem, "-force"])
        expect(status == 0, "three: %s does not install without reports" % stem)
        with open(os.path.join(z.suites, "Told%s.jad" % stem), "wb") as f:
            f.write(text + ("\nMIDlet-Install-Notify: %s/%s\n" % (server.url, stem)).encode())
    z.run(["-remove", "all"])
    for k, (stem, name) in enumerate(names):
        before = server.taken()
        status, out, said, took, start = said_and_ended(
            z, ["-install", "file:///suites/Told%s.jad" % stem, "-force"], "Installed " + name)
        expect(status == 0 and said is not None, "three: install %d (%s) fails" % (k + 1, stem))
        expect(took <= usual[stem] + BUDGET_SLACK,
               "three: install %d (%s) took %.1f s, %.1f s without a report" % (k + 1, stem, took, usual[stem]))
        with server.lock:
            first = server.times[before] - start if len(server.times) > before else None
        expect(said is not None and (first is None or said < first + 0.5),
               "three: install %d said its outcome at %.1f s, after a report was tried at %.1f s"
               % (k + 1, said or 0, first or 0))
        paths = server.paths(before)
        expect(len(paths) == len(set(paths)) and len(paths) <= k + 1,
               "three: install %d tried the reports %r" % (k + 1, paths))
    queue = read_notify_queue(os.path.join(z.appdb, "notify.data")) or []
    expect(sorted(r[3] for r in queue) == sorted("%s/%s" % (server.url, stem) for stem, _ in names)
           and all(r[1] == "" and r[2] == "900 Success" and 7 <= r[0] <= 9 for r in queue),
           "three: queued after three installs: %r" % queue)


def failed_install(emulator, exe, work, jad, wtk, expect):
    """An install that fails (a wrong MIDlet-Jar-Size) says so within a second of its usual
    time though its report server never answers."""
    z = zelk_runs.Zelk(emulator, exe, work)
    server = SilentServer()
    shutil.copy(os.path.join(wtk, "Games.jar"), os.path.join(z.suites, "Games.jar"))
    wrong = re.sub(rb"MIDlet-Jar-Size: *\d+", b"MIDlet-Jar-Size: 1234", jad)
    with open(os.path.join(z.suites, "Wrong.jad"), "wb") as f:
        f.write(wrong + b"\n")
    with open(os.path.join(z.suites, "WrongTold.jad"), "wb") as f:
        f.write(wrong + ("\nMIDlet-Install-Notify: %s\n" % server.url).encode())
    needle = "failed"
    status, out, usual_said, usual, _ = said_and_ended(z, ["-install", "file:///suites/Wrong.jad", "-force"], needle)
    expect(status == 1 and usual_said is not None, "failed: the wrong size does not fail the install (exit %s)"
           % status)
    status, out, said, took, _ = said_and_ended(z, ["-install", "file:///suites/WrongTold.jad", "-force"], needle)
    expect(status == 1 and said is not None and "reason" in out,
           "failed: the install naming a silent server does not fail in words (exit %s)" % status)
    expect(said is not None and usual_said is not None and said <= usual_said + 1.0,
           "failed: the failure was said at %.1f s, at %.1f s without a report" % (said or 0, usual_said or 0))
    expect(took <= usual + BUDGET_SLACK, "failed: the install took %.1f s, %.1f s without a report" % (took, usual))
    expect(server.taken() == 1, "failed: the failure's report was tried %d times" % server.taken())


if __name__ == "__main__":
    sys.exit(main())
