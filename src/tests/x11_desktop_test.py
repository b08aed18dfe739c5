"""The runtime on an X11 desktop as a user meets it, run under with_xvfb.sh, with or without a
window manager (ZELK_XVFB_WM=openbox): the WTK's UIDemo and Games installed by the real
executable, their MIDlets run on the X server and driven through it by xdotool, as a person's
pointer and keys would.
- The device's screen is one X window (no other window of ours on the server), titled with
  the shown screen's title; under a window manager too.
- A click on the left soft key of the UIDemo List runs its Exit: destroyApp runs and the
  process ends with status 0; it never pauses the MIDlet.
- A click on TilePuzzle's right soft key opens its menu over the soft-key bar; the window
  manager's close (openbox's Alt+F4, else the WM_DELETE_WINDOW request x11_close sends) then
  ends the run in order, with status 0.
- WormGame comes up without a pause (no "run state 1" at launch) and ends by the close too.
Usage: x11_desktop_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER X11_CLOSE"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

# Soft-key points of the 240x320 screen: the middle of the left and of the right half of the
# bar along the bottom.
LEFT_SOFT_KEY = (60, 307)
RIGHT_SOFT_KEY = (180, 307)

# Every run started, so that none outlives a failing test.
RUNS = []


class Desktop:
    """The X server of DISPLAY, seen and driven through xdotool and ImageMagick's import."""

    def __init__(self, env, emulator, closer):
        """Tools run with the runs' environment; closer is the x11_close tool."""
        self.env, self.emulator, self.closer = env, emulator, closer
        self.wm = os.environ.get("ZELK_XVFB_WM", "")

    def _xdotool(self, *args, timeout=30):
        """xdotool's output lines; [] when it failed."""
        try:
            p = subprocess.run(["xdotool"] + list(args), env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=timeout)
        except subprocess.TimeoutExpired:
            return []
        return p.stdout.decode("utf-8", "replace").split() if p.returncode == 0 else []

    def windows(self):
        """The viewable windows that carry a title or the runtime's class."""
        named = set(self._xdotool("search", "--onlyvisible", "--name", "."))
        return named | set(self._xdotool("search", "--onlyvisible", "--class", "Zelk"))

    def device(self, seconds):
        """The runtime's X window once it is viewable, or None."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            found = self._xdotool("search", "--onlyvisible", "--class", "Zelk")
            if found:
                return found[0]
            time.sleep(0.5)
        return None

    def title(self, window):
        """The window's title."""
        p = subprocess.run(["xdotool", "getwindowname", window], env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
        return p.stdout.decode("utf-8", "replace").strip()

    def wait_title(self, window, title, seconds):
        """Whether the window's title becomes title within seconds."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.title(window) == title:
                return True
            time.sleep(0.5)
        return False

    def click(self, window, point):
        """A click of the first button at a point of the window."""
        self._xdotool("mousemove", "--window", window, str(point[0]), str(point[1]), "click", "1")

    def shot(self, window, path):
        """The window's pixels as a Shot, or None."""
        subprocess.run(["import", "-silent", "-window", window, "-depth", "8", "ppm:" + path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        return screen_shots.Shot(path) if os.path.exists(path) else None

    def close(self, window):
        """The window manager's close: openbox's own key for it, else its request sent as a
        manager sends it."""
        if self.wm:
            self._xdotool("windowactivate", "--sync", window)
            self._xdotool("key", "--window", window, "alt+F4")
            return True
        sent = subprocess.run([self.emulator, self.closer, self.title(window), "30"], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        print(sent.stdout.decode("utf-8", "replace"))
        return sent.returncode == 0


def launch(c, z, desk, args, midlet, title, label):
    """Starts a run of midlet (its class) and waits for the one X window titled title (the
    shown screen's, as the task bar shows it); (run, window or None)."""
    run = z.start(["-Dcom.zelk.ams.trace=1"] + args)
    RUNS.append(run)
    window = desk.device(240)
    if not c.that(window is not None, "%s: the runtime's X window appears" % label):
        return run, None
    c.that(run.wait_for("ams: foreground " + midlet, 240), "%s: the MIDlet comes to the foreground" % label)
    c.that(desk.wait_title(window, title, 60), "%s: the X window is titled %r (%r)" % (label, title, desk.title(window)))
    shown = desk.windows()
    c.that(shown == {window}, "%s: the device is one X window (%d shown: %s)" % (label, len(shown), sorted(shown)))
    return run, window


def list_exit(c, z, desk):
    """A click on the List's left soft key runs Exit."""
    run, window = launch(c, z, desk, ["-run", "0", "-midletNum", "6"], "list.ListDemo", "Choose type", "List")
    if window:
        time.sleep(3)
        desk.click(window, LEFT_SOFT_KEY)
    status, out, _ = run.finish(120)
    print("--- List\n" + out)
    c.that(status == 0, "List: the click on Exit ends the process with status 0 (%s)" % status)
    c.that("ams: destroyed list.ListDemo" in out, "List: destroyApp ran")
    c.that("ams: run state 1" not in out, "List: the click did not pause the MIDlet")


def tile_puzzle_menu(c, z, desk):
    """A click on TilePuzzle's right soft key opens its menu; the manager's close ends the run."""
    run, window = launch(c, z, desk, ["-run", "1", "-midletNum", "1"], "example.tilepuzzle.TilePuzzle", "Java",
                         "TilePuzzle")
    if window:
        time.sleep(8)
        before = desk.shot(window, os.path.join(z.work, "tile-before.ppm"))
        desk.click(window, RIGHT_SOFT_KEY)
        time.sleep(3)
        after = desk.shot(window, os.path.join(z.work, "tile-after.ppm"))
        if c.that(before is not None and after is not None, "TilePuzzle: the X window can be read"):
            rows = [y for y in range(after.height) if any(before.pixel(x, y) != after.pixel(x, y) for x in range(after.width))]
            c.that(rows != [] and max(rows) < 294 and min(rows) > 100,
                   "TilePuzzle: the click opens the menu above the soft-key bar (rows %s..%s changed)"
                   % (rows[0] if rows else "-", rows[-1] if rows else "-"))
        c.that(desk.close(window), "TilePuzzle: the window manager's close is sent")
    status, out, _ = run.finish(120)
    print("--- TilePuzzle\n" + out)
    c.that(status == 0, "TilePuzzle: the close ends the process with status 0 (%s)" % status)
    c.that("ams: destroyed example.tilepuzzle.TilePuzzle" in out, "TilePuzzle: destroyApp ran")
    c.that("ams: run state 1" not in out, "TilePuzzle: never paused")


def worm_game(c, z, desk):
    """WormGame comes up running; the close ends it in order."""
    run, window = launch(c, z, desk, ["-run", "1", "-midletNum", "2"], "example.wormgame.WormMain", "Java", "WormGame")
    if window:
        time.sleep(8)
        c.that(desk.close(window), "WormGame: the window manager's close is sent")
    status, out, _ = run.finish(120)
    print("--- WormGame\n" + out)
    c.that("ams: run state 1" not in out, "WormGame: no pause at launch")
    c.that(status == 0, "WormGame: the close ends the process with status 0 (%s)" % status)
    c.that("ams: destroyed example.wormgame.WormMain" in out, "WormGame: destroyApp ran")


def main():
    """Installs the suites and runs each check; 0 when all held."""
    emulator, exe, work, wtk, closer = sys.argv[1:6]
    z = zelk_runs.Zelk(emulator, exe, work, screen="x11")
    if not z.env.get("DISPLAY"):
        print("no DISPLAY: run through with_xvfb.sh")
        return 1
    c = screen_shots.Checks()
    for suite in ("UIDemo", "Games"):
        for ext in (".jad", ".jar"):
            shutil.copy(os.path.join(wtk, suite + ext), os.path.join(z.suites, suite + ext))
        status, _ = z.install("file:///suites/%s.jad" % suite, timeout=400, env={"ZELK_SCREEN": "headless"})
        c.that(status == 0, "%s installs" % suite)
    desk = Desktop(z.env, emulator, closer)
    try:
        list_exit(c, z, desk)
        tile_puzzle_menu(c, z, desk)
        worm_game(c, z, desk)
    finally:
        for run in RUNS:
            if run.proc.poll() is None:
                run.proc.kill()
    return zelk_runs.verdict("x11_desktop_test" + (" (%s)" % desk.wm if desk.wm else ""), c.failures)


if __name__ == "__main__":
    sys.exit(main())
