"""Launching from the manager on an X11 desktop, run under with_xvfb.sh with or without a window
manager (ZELK_XVFB_WM=openbox): FPDemo and PhotoAlbum installed by the real executable, each
launched from the manager by F1 held until the launched screen has had its repeats (the server
repeats a held key), by F1 pressed briefly and by a click on the left soft key ("Launch"),
through the X server as a person's keys and pointer would (xdotool). The key or click that
launches leaves nothing for the launched MIDlet: the Calculator's next Calc (a first argument
typed) is its first and says "No Second Argument", never "No First Argument"; PhotoAlbum keeps
running and its list takes the next key. An input script in the same run reports, by describe
files, when the manager and the launched screen take input, so the keys go at once, without
sleeps.
Usage: x11_launch_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

LEFT_SOFT_KEY = (60, 307)
# What the launched screen's description says once it has dropped key messages of a key
# pressed on the manager's screen: the held key stays down until then.
HELD_OVER = "held-over keys"
# Every run started, so that none outlives a failing test.
RUNS = []


class Launch:
    """One suite as the manager launches it: how to select it, the script's waits for its
    screen and for the effect of the key sent after the launch, and what must hold then."""

    def __init__(self, name, midlet, select, shown, key, effect, good, bad):
        self.name, self.midlet, self.select, self.shown = name, midlet, select, shown
        self.key, self.effect, self.good, self.bad = key, effect, good, bad


SUITES = [
    Launch("FPDemo", "calculator.CalculatorMIDlet", [], "wait-window FP Calculator", ["key", "7", "F1"],
           "wait-text 120000 alert No Second Argument", "No Second Argument", "No First Argument"),
    Launch("Photoalbum", "example.photoalbum.PhotoAlbum", ["key down", "wait-text 60000 mark=1 rows [x]FPDemo"],
           "wait-text 120000 mark=0 rows [x]JPEG Color", ["key", "Down"],
           "wait-text 120000 mark=1 rows [x]JPEG Color", "mark=1 rows [x]JPEG Color", None),
]


def xdotool(env, *args):
    """xdotool's output; '' when it failed."""
    p = subprocess.run(["xdotool"] + list(args), env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    return p.stdout.decode("utf-8", "replace").strip() if p.returncode == 0 else ""


def wait_file(path, run, seconds):
    """Whether path appears within seconds, while the run goes on."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if os.path.exists(path):
            return True
        if run.proc.poll() is not None:
            return os.path.exists(path)
        time.sleep(0.1)
    return False


def launch(c, z, suite, way):
    """Runs the manager, launches suite's MIDlet the given way and checks what follows."""
    label = "%s by %s" % (suite.name, way)
    marks = [os.path.join(z.work, "%s-%s-%s.txt" % (suite.name, way, m)) for m in ("manager", "shown", "after", "held")]
    for m in marks:
        if os.path.exists(m):
            os.remove(m)
    held = ["wait-text 120000 " + HELD_OVER, "describe " + marks[3]] if way == "hold" else []
    script = (["wait-window Applications"] + suite.select + ["describe " + marks[0], suite.shown,
                                                            "describe " + marks[1]]
              + held + [suite.effect, "describe " + marks[2], "close"])
    run = z.start(["-Dcom.zelk.ams.trace=1"], script=script)
    RUNS.append(run)
    if not c.that(wait_file(marks[0], run, 240), "%s: the manager takes input" % label):
        print("--- %s\n%s" % (label, run.finish(10)[1]))
        return
    window = xdotool(z.env, "search", "--onlyvisible", "--class", "Zelk").split()
    if not c.that(window != [], "%s: the runtime's X window is there" % label):
        run.finish(10)
        return
    w = window[0]
    if os.environ.get("ZELK_XVFB_WM"):
        xdotool(z.env, "windowactivate", "--sync", w)
    else:
        xdotool(z.env, "windowfocus", "--sync", w)
    if way == "click":
        xdotool(z.env, "mousemove", "--window", w, str(LEFT_SOFT_KEY[0]), str(LEFT_SOFT_KEY[1]), "click", "1")
    else:
        xdotool(z.env, "mousemove", "--window", w, "120", "150")
        if way == "hold":
            xdotool(z.env, "keydown", "F1")
        else:
            xdotool(z.env, "key", "F1")
    shown = wait_file(marks[1], run, 240)
    if way == "hold":
        # The key stays down until the launched screen has had the server's repeats of it.
        c.that(shown and wait_file(marks[3], run, 240), "%s: the held key's repeats reach the launched screen" % label)
        xdotool(z.env, "keyup", "F1")
    c.that(shown, "%s: the launched screen shows and takes input" % label)
    xdotool(z.env, *suite.key)
    status, out, _ = run.finish(240)
    print("--- %s\n%s" % (label, out))
    after = open(marks[2]).read() if os.path.exists(marks[2]) else ""
    print("-- after:\n" + after)
    c.that(status == 0, "%s: the run ends by its script's close with status 0 (%s)" % (label, status))
    c.that(suite.good in after, "%s: the key after the launch does its first thing (%r)" % (label, suite.good))
    if suite.bad:
        c.that(suite.bad not in out + after, "%s: nothing ran before it (%r)" % (label, suite.bad))
    c.that(out.count("ams: foreground " + suite.midlet) == 1, "%s: launched once" % label)
    c.that(out.count("ams: destroyed " + suite.midlet) == 1, "%s: ended once, by the close" % label)


def main():
    """Installs the suites and launches each every way; 0 when all held."""
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work, screen="x11")
    if not z.env.get("DISPLAY"):
        print("no DISPLAY: run through with_xvfb.sh")
        return 1
    c = screen_shots.Checks()
    for suite in SUITES:
        for ext in (".jad", ".jar"):
            shutil.copy(os.path.join(wtk, suite.name + ext), z.suites)
        status, _ = z.install("file:///suites/%s.jad" % suite.name, timeout=400, env={"ZELK_SCREEN": "headless"})
        c.that(status == 0, "%s installs" % suite.name)
    try:
        for suite in SUITES:
            for way in ("hold", "brief", "click"):
                launch(c, z, suite, way)
    finally:
        for run in RUNS:
            if run.proc.poll() is None:
                run.proc.kill()
    wm = os.environ.get("ZELK_XVFB_WM", "")
    return zelk_runs.verdict("x11_launch_test" + (" (%s)" % wm if wm else ""), c.failures)


if __name__ == "__main__":
    sys.exit(main())
