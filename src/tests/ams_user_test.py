"""The application manager as a user meets it, with the real executable, headless.
Mode "questions": a suite of our own whose startApp opens an http connection (so the suite is
asked about network access while startApp runs) is laid down by the test image's fixture. Run
1 answers the question by soft keys (Yes, then OK on the offered choice) and, after a press of
the exit key, the exit confirmation (Yes): the question is a Form whose text item wraps over
several lines (read back with "describe" and from a screenshot), the choice an exclusive choice
group, the MIDlet ends through destroyApp and the process with status 0. Run 2 presses the exit
key twice while the question is on screen: the question is dismissed (startApp sees a denial),
destroyApp runs and the process ends on its own. A plain start after them shows the manager,
not the suite run before. (A startApp that never returns is the attack suite's test.)
Mode "messages": the wtk suites installed by "-install" without "-force": those that need the
user's confirmation stop with the English message and a failure status; with "-force" they
install with status 0; WMADemo, refused for the permissions it requires, says why in words
(its localized text, not a bare number) with a failure status.
Mode "reports": a suite with a deletion report URL on a loopback server started here is
removed; the "912 Deletion Notification" that the removal queues reaches the server at the
next start of the executable (a plain "-list"), not only at the next install.
Usage: ams_user_test.py MODE EMULATOR ZELK VMTESTS WORK SUITES OWN_SUITE WORDING"""
import http.server
import os
import shutil
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

ASKING = ("MIDlet-Name=Asking Suite|MIDlet-Vendor=Zelk|MIDlet-Version=1.0|"
          "MIDlet-1=Asking,,zelk.amssuite.AskingMidlet")


def wording(e, number):
    """The English wording of a text number, as the data root's wording file gives it."""
    with open(os.path.join(e.root, "Windows", "zelk.exe.0409.mui"), encoding="utf-8") as f:
        for line in f:
            n, _, text = line.rstrip("\n").partition("\t")
            if n == str(number):
                return text
    return "I18N:4-%d" % (number - 4000)


def describe_blocks(path):
    """The blocks of a describe file, split at its "---" lines."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [b for b in f.read().split("---\n") if b.strip()]


def text_bands(ppm, top, bottom):
    """Bands of consecutive pixel rows between top and bottom (above the soft-key bar of the
    240x320 screen), below the title bar, holding dark (text) pixels."""
    shot = screen_shots.Shot(ppm)
    bands, inside, bar = 0, False, True
    for y in range(max(0, top), min(shot.height, bottom)):
        marks = sum(1 for x in range(shot.width) if max(screen_shots.channels(shot.pixel(x, y))) < 80)
        if bar and marks > shot.width * 9 // 10:
            continue  # the dark title bar above the form
        bar = False
        dark = marks > 0
        if dark and not inside:
            bands += 1
        inside = dark
    return bands


def questions(e, failures, own_suite):
    shutil.copy(own_suite, os.path.join(e.root, "suites", "amssuite.jar"))
    status, out = e.run(["-Dcom.zelk.vm.startClass=com.zelk.vmtests.AmsInstallFixture",
                           "/suites/amssuite.jar|" + ASKING], 120, exe=e.vmtests)
    if "installed s0_ Asking Suite" not in out:
        failures.append("the fixture did not lay the suite down")
        return
    shots = os.path.join(e.work, "shots")
    os.makedirs(shots)
    question = os.path.join(shots, "question.ppm")
    said = os.path.join(shots, "describe.txt")
    run = ["-Dcom.zelk.ams.trace=1", "-domain", "untrusted", "-run", "0", "-midletNum", "1"]

    # Run 1: the question answered by soft keys, then the exit confirmation.
    script = ("wait-text 120000 item 0 string label= text=\nsleep 1500\nscreenshot %s\ndescribe %s\n"
              "key f1\nwait-text 20000 choicegroup\ndescribe %s\nkey f1\nsleep 4000\nkey f4\n"
              "sleep 2000\ndescribe %s\nkey f1\n") % (question, said, said, said)
    status, out = e.run(run, 240, script)
    if status != 0:
        failures.append("run 1 ended with %s, expected 0" % status)
    missing = zelk_runs.in_order(out, ["suite: startApp asks", "ams: question javax.microedition.io.Connector.http",
                             "suite: permission granted", "ams: exit key", "suite: destroyApp true",
                             "ams: destroyed zelk.amssuite.AskingMidlet"])
    if missing:
        failures.append("run 1: missing (in order) %r" % missing)
    blocks = describe_blocks(said)
    if len(blocks) != 3:
        failures.append("run 1: %d screens described, expected 3" % len(blocks))
    else:
        q, choice, confirm = blocks
        text = [l for l in q.splitlines() if l.startswith("item 0 string label= text=")]
        if not text or len(text[0]) < 60:
            failures.append("the question is no text item long enough to wrap: %r" % q)
        if "soft " not in q or "item 1" in q:
            failures.append("the question screen: %r" % q)
        if "item 0 choicegroup" not in choice or "type=1" not in choice or choice.count("[x]") != 1:
            failures.append("the answers are no exclusive choice group with one selected: %r" % choice)
        expected = "item 0 string label= text=" + wording(e, 4432).replace("%1", "Asking")
        if expected not in confirm or "soft " not in confirm:
            failures.append("the exit confirmation is no form with text 432 about the MIDlet: %r" % confirm)
    if os.path.exists(question):
        # The question wrapped over at least two lines below the title bar.
        bands = text_bands(question, 0, 280)
        if bands < 2:
            failures.append("the question screenshot shows %d text lines, expected the question "
                            "wrapped over at least two" % bands)
    else:
        failures.append("no screenshot of the question")

    # Run 2: the exit key twice while the question asked from startApp is on screen.
    os.remove(said)
    script = "wait-text 120000 item 0 string label= text=\nsleep 1000\nkey f4\nsleep 1500\nkey f4\n"
    status, out = e.run(run, 180, script)
    if status != 0:
        failures.append("run 2 (exit key twice on the question) ended with %s, expected 0" % status)
    missing = zelk_runs.in_order(out, ["suite: startApp asks", "ams: exit key", "ams: exit key",
                             "ams: question dismissed for zelk.amssuite.AskingMidlet",
                             "suite: permission denied", "suite: destroyApp true",
                             "ams: destroyed zelk.amssuite.AskingMidlet"])
    if missing:
        failures.append("run 2: missing (in order) %r" % missing)
    if "register com.zelk.ams.Dialogue" in out:
        failures.append("run 2: the denial of an ending MIDlet was reported as a failure")

    # A plain start after those runs shows the manager; it does not run the suite again.
    status, out = e.run(["-Dcom.zelk.ams.trace=1"], 150, "sleep 15000\nkey f4\n")
    if "ams: register com.zelk.ams.Manager" not in out or "register zelk.amssuite" in out:
        failures.append("a plain start after a run did not show the manager alone")


def messages(e, failures, suites):
    shutil.copytree(suites, os.path.join(e.root, "suites", "wtk"))
    stopped = []
    for name in sorted(os.listdir(suites)):
        if not name.endswith(".jad"):
            continue
        url = "file:///suites/wtk/" + name
        status, out = e.run(["-install", url], 400)
        if "Install of %s stopped:" % url in out:
            line = "Install of %s stopped: Install requires user confirmation. (use -force) (warning 60)" % url
            if line not in out:
                failures.append("%s: the stop does not say what to do: %r" % (name, out))
            if status in (0, None):
                failures.append("%s: a stopped install ended with status %s" % (name, status))
            stopped.append(name)
        elif name == "WMADemo.jad":
            # It requires permissions no handler serves: refused (with or without -force), in words.
            if "Install of %s failed: " % url not in out or "(reason 58: " not in out or "I18N:" in out:
                failures.append("WMADemo: the refusal is not in words: %r" % out)
            if status in (0, None):
                failures.append("WMADemo: a refused install ended with status %s" % status)
        elif "failed:" in out:
            failures.append("%s: failed without -force: %r" % (name, out))
        elif status != 0:
            failures.append("%s: installed with status %s" % (name, status))
    if len(stopped) < 3:
        failures.append("only %r stopped for confirmation" % stopped)
    for name in stopped:
        url = "file:///suites/wtk/" + name
        status, out = e.run(["-install", url, "-force"], 400)
        if status != 0 or "stopped" in out or "failed" in out:
            failures.append("%s with -force: status %s" % (name, status))
    status, out = e.run(["-list"], 120)
    if status != 0 or "storage number" not in out:
        failures.append("the list after the installs: status %s" % status)


def reports(e, failures, own_suite):
    posts = []

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_POST(self):
            n = int(self.headers.get("Content-Length", "0"))
            posts.append((self.path, self.rfile.read(n).decode("latin-1")))
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    thread = threading.Thread(target=server.serve_forever)
    thread.start()
    try:
        url = "http://127.0.0.1:%d/deleted" % server.server_address[1]
        shutil.copy(own_suite, os.path.join(e.root, "suites", "amssuite.jar"))
        status, out = e.run(["-Dcom.zelk.vm.startClass=com.zelk.vmtests.AmsInstallFixture",
                               "/suites/amssuite.jar|" + ASKING + "|MIDlet-Delete-Notify=" + url], 120, exe=e.vmtests)
        if "installed s0_ Asking Suite" not in out:
            failures.append("the fixture did not lay the suite down")
            return
        status, out = e.run(["-remove", "1"], 120)
        if status != 0:
            failures.append("the removal ended with %s" % status)
        queued = os.path.join(e.root, "Windows", "appdb", "notify.data")
        if not os.path.exists(queued) or b"912 Deletion Notification" not in open(queued, "rb").read():
            failures.append("the removal queued no deletion report")
        posts_before = len(posts)
        status, out = e.run(["-list"], 120)
        if status != 0:
            failures.append("the list ended with %s" % status)
        if posts[posts_before:] != [("/deleted", "912 Deletion Notification")]:
            failures.append("the start sent %r, expected the deletion report" % posts[posts_before:])
        if os.path.exists(queued) and b"912" in open(queued, "rb").read():
            failures.append("the sent report is still queued")
    finally:
        server.shutdown()
        thread.join()


def main():
    mode, emulator, zelk, vmtests, work, suites, own_suite, wording = sys.argv[1:9]
    e = zelk_runs.Zelk(emulator, zelk, work)
    e.vmtests = vmtests
    os.makedirs(os.path.join(e.root, "Windows"))
    shutil.copy(wording, os.path.join(e.root, "Windows"))
    failures = []
    if mode == "questions":
        questions(e, failures, own_suite)
    elif mode == "reports":
        reports(e, failures, own_suite)
    else:
        messages(e, failures, suites)
    return zelk_runs.verdict("ams_user_test " + mode, failures)

if __name__ == "__main__":
    sys.exit(main())
