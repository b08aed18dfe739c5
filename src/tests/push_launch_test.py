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
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelk_runs  # noqa: E402

LINE = b"hello over push"


def free_port():
    """A TCP port no one listens on now."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def attributes(port):
    """The suite's attributes, with its socket push registration on port."""
    return zelk_runs.suite_attributes("Push Suite", [
        "Wait, , zelk.pushsuite.WaitMidlet", "Socket, , zelk.pushsuite.SocketMidlet",
        "Alarm, , zelk.pushsuite.AlarmMidlet", "Woken, , zelk.pushsuite.WokenMidlet",
    ], more=[
        ("MIDlet-Push-1", "socket://:%d, zelk.pushsuite.SocketMidlet, 127.0.0.1" % port),
        ("MIDlet-Permissions", "javax.microedition.io.PushRegistry, javax.microedition.io.Connector.serversocket"),
        ("Push-Port", str(port)),
    ])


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


def main():
    emulator, exe, work, built_jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    z.env["ZELK_SMS_SPOOL"] = os.path.join(z.work, "spool")
    port = free_port()
    z.lay_down(built_jar, "Push", attributes(port))
    failures = []

    z.install("file:///suites/Push.jad", "-domain", "trusted", label="install")
    listing = os.path.join(z.appdb, "pushlist.txt")
    with open(listing) as f:
        registered = f.read()
    expected = "Psocket://:%d,127.0.0.1,zelk.pushsuite.SocketMidlet,s0_," % port
    if not registered.startswith(expected) or registered.count("\n") != 1:
        failures.append("pushlist.txt after the install holds %r" % registered)

    # The left soft key answers every question the runs put (the push question, the alarm's
    # permission); the waiting MIDlets have no commands, so a key with nothing to answer does nothing.
    keys = {"ZELK_INPUT_SCRIPT": z.script("sleep 5000\n" + "key f1\nsleep 2500\n" * 60, "keys.txt")}

    # Socket push: the client connects while the waiting MIDlet runs.
    run = z.start(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"], env=keys)
    answer = push_once(run, port, failures)
    run.wait_for("pushsuite: socket read", 30)
    _, out, _ = run.finish(60)
    print("--- socket push\n" + out)
    if answer != b"ack " + LINE + b"\n":
        failures.append("the client got %r" % answer)
    missing = zelk_runs.in_order(out, ["ams: register zelk.pushsuite.WaitMidlet", "pushsuite: waiting",
                                       "ams: push question s0_",
                                       "ams: push launch s0_ zelk.pushsuite.SocketMidlet", "pushsuite: wait ends",
                                       "ams: register zelk.pushsuite.SocketMidlet",
                                       "pushsuite: pending socket://:%d" % port, "pushsuite: server port %d" % port,
                                       "pushsuite: socket read hello over push from 127.0.0.1"])
    if missing:
        failures.append("socket push: missing (in order) %r" % missing)

    # Alarm push: the alarm MIDlet sets it; when due, the woken MIDlet starts.
    run = z.start(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "3"], env=keys)
    run.wait_for("pushsuite: woken", 300)
    _, out, _ = run.finish(60)
    print("--- alarm push\n" + out)
    missing = zelk_runs.in_order(out, ["ams: register zelk.pushsuite.AlarmMidlet", "pushsuite: alarm set, previous 0",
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
        script = answers
        if step == "always":
            script = ("wait-text 240000 item 0 string label= text=\nkey f1\nwait-text 20000 choicegroup\n"
                      "key up\nsleep 500\nkey return\nsleep 500\nkey f1\n") + answers
        run = z.start(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"], script=script)
        answer = push_once(run, port, failures)
        run.wait_for("pushsuite: socket read", 60)
        _, out, _ = run.finish(60)
        print("--- socket push, %s\n%s" % (step, out))
        if answer != b"ack " + LINE + b"\n":
            failures.append("%s: the client got %r" % (step, answer))
        asked = "ams: push question s0_" in out
        if asked != (step == "always"):
            failures.append("%s: the push question was %s" % (step, "asked" if asked else "not asked"))
        missing = zelk_runs.in_order(out, ["ams: push launch s0_ zelk.pushsuite.SocketMidlet",
                                           "pushsuite: socket read hello over push from 127.0.0.1"])
        if missing:
            failures.append("%s: missing (in order) %r" % (step, missing))

    return zelk_runs.verdict("push_launch_test", failures)


if __name__ == "__main__":
    sys.exit(main())
