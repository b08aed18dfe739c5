"""Push launches with the real executable, as a user would meet them: a suite of our own
(tests/suites/pushsuite, with a descriptor and manifest made here) is installed with a socket
push registration on a free loopback port. While its waiting MIDlet runs, a client connects
to the port and sends a line: the push listener finds the client, the push question is
answered with the left soft key, and the Java side starts again with the registered MIDlet,
which accepts the very client through its server connection, reads the line and answers it.
Then a MIDlet sets an alarm for another MIDlet of the suite a few seconds ahead: when it is
due, that MIDlet is started and the alarm is gone from "pushlist.txt". Last the push question
comes again (the first answer was "for this session") and is answered "Always" by keys; a push
in the next process then launches at once, without a question.
Usage: push_launch_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import os
import shutil
import socket
import subprocess
import sys
import threading
import time
import zipfile

LINE = b"hello over push"


def free_port():
    """A TCP port no one listens on now."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def attributes(port, jar_size=None):
    """The suite's attributes, in descriptor order."""
    a = [
        ("MIDlet-Name", "Push Suite"),
        ("MIDlet-Vendor", "Zelk"),
        ("MIDlet-Version", "1.0"),
        ("MIDlet-1", "Wait, , zelk.pushsuite.WaitMidlet"),
        ("MIDlet-2", "Socket, , zelk.pushsuite.SocketMidlet"),
        ("MIDlet-3", "Alarm, , zelk.pushsuite.AlarmMidlet"),
        ("MIDlet-4", "Woken, , zelk.pushsuite.WokenMidlet"),
        ("MIDlet-Push-1", "socket://:%d, zelk.pushsuite.SocketMidlet, 127.0.0.1" % port),
        ("MIDlet-Permissions", "javax.microedition.io.PushRegistry, javax.microedition.io.Connector.serversocket"),
        ("Push-Port", str(port)),
        ("MicroEdition-Configuration", "CLDC-1.1"),
        ("MicroEdition-Profile", "MIDP-2.0"),
    ]
    if jar_size is not None:
        a.insert(3, ("MIDlet-Jar-URL", "Push.jar"))
        a.insert(4, ("MIDlet-Jar-Size", str(jar_size)))
    return "".join("%s: %s\n" % kv for kv in a)


def make_suite(built_jar, folder, port):
    """Push.jar (the built classes with a manifest) and Push.jad in folder."""
    jar = os.path.join(folder, "Push.jar")
    with zipfile.ZipFile(built_jar) as src, zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as out:
        out.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n" + attributes(port))
        for item in src.infolist():
            if item.filename.upper() != "META-INF/MANIFEST.MF":
                out.writestr(item, src.read(item))
    with open(os.path.join(folder, "Push.jad"), "w") as f:
        f.write(attributes(port, os.path.getsize(jar)))


class Run:
    """One run of the executable with its output gathered as it comes."""

    def __init__(self, emulator, exe, env, cwd, args):
        self.proc = subprocess.Popen([emulator, exe] + args, env=env, cwd=cwd, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.out = []
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read)
        self.reader.start()

    def _read(self):
        for line in iter(self.proc.stdout.readline, b""):
            with self.lock:
                self.out.append(line.decode("utf-8", "replace"))

    def text(self):
        with self.lock:
            return "".join(self.out)

    def wait_for(self, needle, seconds):
        """Whether needle shows in the output within seconds (or before the process ends)."""
        end = time.time() + seconds
        while time.time() < end:
            if needle in self.text():
                return True
            if self.proc.poll() is not None:
                self.reader.join(5)
                return needle in self.text()
            time.sleep(0.5)
        return needle in self.text()

    def finish(self, seconds):
        """Waits for the end, killing the process after seconds; the output."""
        try:
            self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(10)
        return self.text()


def push_once(run, port, failures):
    """Once the waiting MIDlet waits: a client connects to the push port, sends the line and
    reads what comes back (b"" when nothing)."""
    answer = b""
    if not run.wait_for("pushsuite: waiting", 240):
        failures.append("the waiting MIDlet never ran")
        return answer
    client = None
    for _ in range(60):
        try:
            client = socket.create_connection(("127.0.0.1", port), timeout=5)
            break
        except OSError:
            time.sleep(1)
    if client is None:
        failures.append("nothing listens on the registered port %d" % port)
        return answer
    client.sendall(LINE + b"\n")
    client.settimeout(180)
    try:
        while not answer.endswith(b"\n"):
            chunk = client.recv(256)
            if not chunk:
                break
            answer += chunk
    except OSError as e:
        failures.append("the client's read failed: %s" % e)
    client.close()
    return answer


def in_order(text, needles):
    """The first needle not found after the previous one, or None."""
    at = 0
    for n in needles:
        i = text.find(n, at)
        if i < 0:
            return n
        at = i + len(n)
    return None


def main():
    emulator, exe, work, built_jar = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    root = os.path.join(work, "root")
    cwd = os.path.join(work, "cwd")
    os.makedirs(os.path.join(root, "suites"))
    os.makedirs(cwd)
    port = free_port()
    make_suite(built_jar, os.path.join(root, "suites"), port)
    env = dict(os.environ)
    env.update({"ZELK_DATA_ROOT": root, "HOME": os.path.join(work, "home"), "ZELK_SCREEN": "headless",
                "ZELK_SMS_SPOOL": os.path.join(work, "spool")})
    for k in ("ZELK_DEBUG_LOG", "ZELK_INPUT_SCRIPT"):
        env.pop(k, None)
    failures = []

    install = Run(emulator, exe, env, cwd, ["-install", "file:///suites/Push.jad", "-force", "-domain", "trusted"])
    out = install.finish(300)
    print("--- install\n" + out)
    listing = os.path.join(root, "Windows", "appdb", "pushlist.txt")
    with open(listing) as f:
        registered = f.read()
    expected = "Psocket://:%d,127.0.0.1,zelk.pushsuite.SocketMidlet,s0_," % port
    if not registered.startswith(expected) or registered.count("\n") != 1:
        failures.append("pushlist.txt after the install holds %r" % registered)

    # The left soft key answers every question the runs put (the push question, the alarm's
    # permission); the waiting MIDlets have no commands, so a key with nothing to answer does nothing.
    keys = os.path.join(work, "keys.txt")
    with open(keys, "w") as f:
        f.write("sleep 5000\n" + "key f1\nsleep 2500\n" * 60)
    env["ZELK_INPUT_SCRIPT"] = keys

    # Socket push: the client connects while the waiting MIDlet runs.
    run = Run(emulator, exe, env, cwd, ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"])
    answer = b""
    if run.wait_for("pushsuite: waiting", 240):
        client = None
        for _ in range(60):
            try:
                client = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                time.sleep(1)
        if client is None:
            failures.append("nothing listens on the registered port %d" % port)
        else:
            client.sendall(LINE + b"\n")
            client.settimeout(180)
            try:
                while not answer.endswith(b"\n"):
                    chunk = client.recv(256)
                    if not chunk:
                        break
                    answer += chunk
            except OSError as e:
                failures.append("the client's read failed: %s" % e)
            client.close()
    else:
        failures.append("the waiting MIDlet never ran")
    run.wait_for("pushsuite: socket read", 30)
    out = run.finish(60)
    print("--- socket push\n" + out)
    if answer != b"ack " + LINE + b"\n":
        failures.append("the client got %r" % answer)
    missing = in_order(out, ["ams: register zelk.pushsuite.WaitMidlet", "pushsuite: waiting",
                             "ams: push question s0_",
                             "ams: push launch s0_ zelk.pushsuite.SocketMidlet", "pushsuite: wait ends",
                             "ams: register zelk.pushsuite.SocketMidlet",
                             "pushsuite: pending socket://:%d" % port, "pushsuite: server port %d" % port,
                             "pushsuite: socket read hello over push from 127.0.0.1"])
    if missing:
        failures.append("socket push: missing (in order) %r" % missing)

    # Alarm push: the alarm MIDlet sets it; when due, the woken MIDlet starts.
    run = Run(emulator, exe, env, cwd, ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "3"])
    run.wait_for("pushsuite: woken", 300)
    out = run.finish(60)
    print("--- alarm push\n" + out)
    missing = in_order(out, ["ams: register zelk.pushsuite.AlarmMidlet", "pushsuite: alarm set, previous 0",
                             "ams: push launch s0_ zelk.pushsuite.WokenMidlet", "pushsuite: alarm midlet ends",
                             "ams: register zelk.pushsuite.WokenMidlet", "pushsuite: woken Push Suite"])
    if missing:
        failures.append("alarm push: missing (in order) %r" % missing)
    with open(listing) as f:
        left = f.read()
    if "alarm" in left or not left.startswith(expected):
        failures.append("pushlist.txt after the alarm holds %r" % left)

    # "Always" to the push question is kept in the suite's selector entry: the question comes
    # again (the session answer above was for that run only), the answer launches, and a push
    # in a later process launches at once without a question.
    # Later left soft keys answer the launched MIDlet's own question (its server connection).
    answers = "sleep 2500\nkey f1\n" * 40
    for step in ("always", "remembered"):
        with open(keys, "w") as f:
            if step == "always":
                f.write("wait-text 240000 item 0 string label= text=\nkey f1\nwait-text 20000 choicegroup\n"
                        "key up\nsleep 500\nkey return\nsleep 500\nkey f1\n")
            f.write(answers)
        run = Run(emulator, exe, env, cwd, ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"])
        answer = push_once(run, port, failures)
        run.wait_for("pushsuite: socket read", 60)
        out = run.finish(60)
        print("--- socket push, %s\n%s" % (step, out))
        if answer != b"ack " + LINE + b"\n":
            failures.append("%s: the client got %r" % (step, answer))
        asked = "ams: push question s0_" in out
        if asked != (step == "always"):
            failures.append("%s: the push question was %s" % (step, "asked" if asked else "not asked"))
        missing = in_order(out, ["ams: push launch s0_ zelk.pushsuite.SocketMidlet",
                                 "pushsuite: socket read hello over push from 127.0.0.1"])
        if missing:
            failures.append("%s: missing (in order) %r" % (step, missing))

    for f in failures:
        print("FAIL: " + f)
    print("push_launch_test: %d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
