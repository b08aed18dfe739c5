"""A name server that never answers, with the real executable: the test runs itself in a
namespace of its own (user, mount and network: `unshare -rmn`, which a plain Linux user may do),
where the only network is loopback (brought up by the test), a UDP socket on 127.0.0.1:53 takes every query and never
answers, and /etc/resolv.conf (bind-mounted over) names that address with one try of 5 s, so
every host name not in /etc/hosts stalls the resolver 5 s: the shortest stall the time checks
below must catch in a lookup that is not bounded.
- A report: the WTK's Games installed from its file with MIDlet-Install-Notify naming a host,
  then two "-list": each ends within a few seconds of the same command with nothing to report
  (measured first, in this run), the install says "Installed" before the report is tried, and
  the report stays queued, one retry spent by each "-list".
- A download: "-install http://<host>/Games.jad" with a download bound of 2 s ends within a few
  seconds of the same install from a server that refuses the connection (measured first), with
  status 1, in words naming the host and the bound.
Usage: silent_resolver_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import fcntl
import os
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import zelk_runs  # noqa: E402
from http_install_test import read_notify_queue  # noqa: E402
from silent_report_test import timed  # noqa: E402

# Set in the namespace the test stages, so that the test knows it is inside.
INSIDE = "ZELK_TEST_SILENT_RESOLVER"
# How long the silent name server stalls a lookup, in seconds (the resolver's one try).
STALL = 5
# What a command may take beyond its usual time. The bounded lookup costs a command one report
# bound or the download bound (2 s each): measured 1.9-2.1 s past the usual time, and the 1.9 s
# above that are for a loaded machine. A lookup left to the resolver costs the whole stall:
# measured 4.9-5.1 s past the usual time, which must fail.
SLACK = 4
# The interface requests that read and set an interface's flags, and the flag of one that is up.
SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1
# Host names no name server answers for here.
REPORT_HOST = "notify.example.com"
SUITE_HOST = "suites.example.com"


class SilentResolver:
    """A UDP socket on 127.0.0.1:53 that takes queries and never answers; counts them."""

    def __init__(self):
        self.queries = 0
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 53))
        threading.Thread(target=self._take, daemon=True).start()

    def _take(self):
        while True:
            self.sock.recvfrom(4096)
            self.queries += 1


def loopback_up():
    """Brings the namespace's loopback interface up (it starts down), as `ip link set lo up`."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    name = struct.pack("16sH", b"lo", 0)
    (flags,) = struct.unpack_from("H", fcntl.ioctl(s, SIOCGIFFLAGS, name), 16)
    fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sH", b"lo", flags | IFF_UP))
    s.close()


def stage(work):
    """Inside the namespace: loopback up, the silent resolver, resolv.conf naming it."""
    loopback_up()
    resolver = SilentResolver()
    os.makedirs(work, exist_ok=True)
    conf = os.path.join(work, "resolv.conf")
    with open(conf, "w") as f:
        f.write("nameserver 127.0.0.1\noptions timeout:%d attempts:1\n" % STALL)
    subprocess.run(["mount", "--bind", conf, "/etc/resolv.conf"], check=True)
    return resolver


def report_checks(z, wtk, resolver, expect):
    """An install naming a report host no name server answers for, and two -list after it."""
    with open(os.path.join(wtk, "Games.jad"), "rb") as f:
        jad = f.read().rstrip(b"\r\n")
    shutil.copy(os.path.join(wtk, "Games.jar"), os.path.join(z.suites, "Games.jar"))
    with open(os.path.join(z.suites, "Plain.jad"), "wb") as f:
        f.write(jad + b"\n")
    url = "http://%s/inst" % REPORT_HOST
    with open(os.path.join(z.suites, "Named.jad"), "wb") as f:
        f.write(jad + ("\nMIDlet-Install-Notify: %s\n" % url).encode())
    queue_file = os.path.join(z.appdb, "notify.data")

    status, out, usual_install = timed(z, ["-install", "file:///suites/Plain.jad", "-force"])
    expect(status == 0 and "Installed" in out, "the suite without reports does not install")
    status, out, usual_list = timed(z, ["-list"])
    expect(status == 0, "-list fails")
    z.run(["-remove", "all"])
    expect(resolver.queries == 0, "a lookup without a report host")

    start = time.monotonic()
    run = z.start(["-install", "file:///suites/Named.jad", "-force"])
    said = run.seen_at("Installed SunSamples - Games", 300)
    status, out, ended = run.finish(300)
    print("== zelk -install file:///suites/Named.jad -force (exit %s)\n%s-- said at %s, ended at %.1f s"
          % (status, out, "never" if said is None else "%.1f s" % (said - start), ended - start))
    expect(status == 0 and said is not None, "the install naming a silent report host fails")
    expect(said is not None and said - start <= usual_install + 1.0,
           "the install said its outcome after %.1f s, %.1f s without a report"
           % ((said or ended) - start, usual_install))
    expect(ended - start <= usual_install + SLACK,
           "the install took %.1f s, %.1f s without a report" % (ended - start, usual_install))
    expect(resolver.queries > 0, "the report's host was never looked up")
    expect(read_notify_queue(queue_file) == [(9, "", "900 Success", url)],
           "queued after the install: %r" % read_notify_queue(queue_file))
    for n in (1, 2):
        status, out, took = timed(z, ["-list"])
        expect(status == 0 and "Name: SunSamples - Games" in out, "-list %d fails" % n)
        expect(took <= usual_list + SLACK, "-list %d took %.1f s, %.1f s without a report" % (n, took, usual_list))
    expect(read_notify_queue(queue_file) == [(7, "", "900 Success", url)],
           "queued after two -list: %r" % read_notify_queue(queue_file))


def download_checks(z, expect):
    """An install from a host no name server answers for, under a download bound of 2 s."""
    closed = socket.socket()
    closed.bind(("127.0.0.1", 0))
    port = closed.getsockname()[1]
    closed.close()  # nothing listens there: the connection is refused at once
    bound = "-Dcom.zelk.ams.downloadTimeout=2"
    status, out, usual = timed(z, [bound, "-install", "http://127.0.0.1:%d/Games.jad" % port])
    expect(status == 1 and "failed" in out, "the install from a refusing server does not fail (exit %s)" % status)
    status, out, took = timed(z, [bound, "-install", "http://%s/Games.jad" % SUITE_HOST])
    expect(status == 1, "the install from a silent name server's host ends with %s" % status)
    expect(took <= usual + SLACK, "the install took %.1f s, %.1f s from a refusing server" % (took, usual))
    words = "no address for %s came from the name server within 2 s" % SUITE_HOST
    expect(words in out, "the failure does not say %r" % words)
    expect(not os.listdir(z.suites) or all(not n.endswith(".jar") for n in os.listdir(z.suites)),
           "the failed download left a JAR behind")


def main():
    if os.environ.get(INSIDE) != "1":
        # A namespace of our own: the resolver file and port 53 are ours there, not the host's.
        env = dict(os.environ, **{INSIDE: "1"})
        return subprocess.call(["unshare", "-rmn", sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                               env=env)
    emulator, exe, work, wtk = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    resolver = stage(os.path.abspath(work) + "-net")
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

    report_checks(zelk_runs.Zelk(emulator, exe, os.path.join(work, "report")), wtk, resolver, expect)
    download_checks(zelk_runs.Zelk(emulator, exe, os.path.join(work, "download")), expect)
    return zelk_runs.verdict("silent_resolver_test", failures)


if __name__ == "__main__":
    sys.exit(main())
