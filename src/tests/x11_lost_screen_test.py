"""Losing the X11 screen ends the run in order, run under with_xvfb.sh with or without a window
manager: a suite of our own (tests/suites/closesuite) whose Form MIDlet stores a record in its
destroyApp runs on the X server while its screen goes away:
- its client is killed (XKillClient, as xkill does): the connection is lost;
- its window is destroyed by another client (XDestroyWindow);
- the X server itself ends (a private Xvfb of this test, killed).
Each time the process ends within the run's time with status 4 and a message naming the loss,
after the MIDlet's destroyApp stored its record (which the next run shows), and the data root
is released: the next command on it works.
Usage: x11_lost_screen_test.py EMULATOR EXECUTABLE WORK SUITE_JAR X11_CLOSE"""
import os
import select
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

MIDLETS = ["Saving, , zelk.closesuite.SavingFormMidlet", "Stuck, , zelk.closesuite.StuckMidlet"]
SCREEN_LOST = 4


def private_server():
    """A private Xvfb on a free display (Xvfb picks it and writes its number): (process, DISPLAY
    value), or (None, None) when none started within 20 s."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 20)
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        return None, None
    return server, ":" + number.decode().strip()


def lose(c, z, emulator, closer, saved, how):
    """Runs the saving Form, takes its screen away the given way and checks the end."""
    label = "screen lost by %s" % how
    env = {}
    server = None
    if how == "server end":
        server, display = private_server()
        if not c.that(server is not None, "%s: a private X server starts" % label):
            return saved
        env["DISPLAY"] = display
    run = z.start(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"], env=env)
    shown = run.seen_at("closesuite: startApp saved %d" % saved, 240) is not None
    if c.that(shown, "%s: the Form shows" % label):
        if how == "server end":
            server.kill()
            server.wait()
        else:
            action = "kill" if how == "client kill" else "destroy"
            done = subprocess.run([emulator, closer, "Saving form", "60", action], env=dict(z.env, **env), cwd=z.cwd,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            print(done.stdout.decode("utf-8", "replace"))
            c.that(done.returncode == 0, "%s: the window is found and taken away" % label)
    status, out, _ = run.finish(120)
    if server is not None and server.poll() is None:
        server.kill()
    print("--- %s (status %s)\n%s" % (label, status, out))
    c.that(status == SCREEN_LOST, "%s: the process ends with status %d (%s)" % (label, SCREEN_LOST, status))
    reason = "was lost" if how != "window destroyed" else "was destroyed by another client"
    missing = zelk_runs.regex_in_order(out, [r"screen: the .* %s\n" % reason, r"screen: the run ends\n",
                                             r"closesuite: destroyApp \w+ stored record %d\n" % (saved + 1)])
    c.that(missing is None, "%s: says so, then destroyApp stores its record (missing %r)" % (label, missing))
    c.that("did not end after the close" not in out, "%s: the orderly end ended it" % label)
    status, out = z.run(["-list"], timeout=120, env={"ZELK_SCREEN": "headless"})
    c.that(status == 0 and "Close Suite" in out, "%s: the data root is released, -list works" % label)
    return saved + 1


def main():
    """Installs the suite and loses the screen three ways; 0 when every check held."""
    emulator, exe, work, built_jar, closer = sys.argv[1:6]
    z = zelk_runs.Zelk(emulator, exe, work, screen="x11")
    if not z.env.get("DISPLAY"):
        print("no DISPLAY: run through with_xvfb.sh")
        return 1
    c = screen_shots.Checks()
    z.lay_down(built_jar, "Close", zelk_runs.suite_attributes("Close Suite", MIDLETS))
    status, _ = z.install("file:///suites/Close.jad", env={"ZELK_SCREEN": "headless"})
    c.that(status == 0, "the suite installs")
    saved = 0
    for how in ("client kill", "window destroyed", "server end"):
        saved = lose(c, z, emulator, closer, saved, how)
    wm = os.environ.get("ZELK_XVFB_WM", "")
    return zelk_runs.verdict("x11_lost_screen_test" + (" (%s)" % wm if wm else ""), c.failures)


if __name__ == "__main__":
    sys.exit(main())
