"""Taps on the soft keys, headless: the WTK's UIDemo and Games installed by the real executable
and driven by input scripts whose taps are screen points, as a person's finger on the bar.
- A tap on the left soft key of the UIDemo List runs its Exit: destroyApp runs, the process
  ends with status 0, and the MIDlet was never paused.
- A tap on TilePuzzle's right soft key opens the same menu the right soft key's key opens
  (the screens after the key and after the tap are equal, and differ from the closed one).
Usage: soft_key_tap_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

LEFT_SOFT_KEY = "60 307"
RIGHT_SOFT_KEY = "180 307"


def list_exit(c, z):
    """The left soft key's Exit, by a tap."""
    status, out = z.run(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "6"], timeout=300, label="List",
                        script=["wait-text 240000 Choose type", "tap " + LEFT_SOFT_KEY])
    c.that(status == 0, "List: the tap on Exit ends the process with status 0 (%s)" % status)
    c.that("ams: destroyed list.ListDemo" in out, "List: destroyApp ran")
    c.that("ams: run state 1" not in out, "List: the tap did not pause the MIDlet")


def tile_puzzle_menu(c, z):
    """The right soft key's menu, by the key and by a tap."""
    shots = {n: os.path.join(z.work, "tile-%s.ppm" % n) for n in ("closed", "key", "again", "tap")}
    status, out = z.run(["-Dcom.zelk.ams.trace=1", "-run", "1", "-midletNum", "1"], timeout=300, label="TilePuzzle",
                        script=["sleep 25000", "screenshot " + shots["closed"],
                                "key f2", "sleep 2000", "screenshot " + shots["key"],
                                "key escape", "sleep 2000", "screenshot " + shots["again"],
                                "tap " + RIGHT_SOFT_KEY, "sleep 2000", "screenshot " + shots["tap"],
                                "key escape", "sleep 1000", "key f4", "sleep 300", "key f4"])
    if c.that(all(os.path.exists(p) for p in shots.values()), "TilePuzzle: all screenshots taken"):
        s = {n: screen_shots.Shot(p) for n, p in shots.items()}
        c.that(s["key"].pixels != s["closed"].pixels, "TilePuzzle: the right soft key's key opens its menu")
        c.that(s["again"].pixels == s["closed"].pixels, "TilePuzzle: escape closes it again")
        c.that(s["tap"].pixels == s["key"].pixels, "TilePuzzle: a tap on the right soft key opens the same menu")
    c.that(status == 0, "TilePuzzle: the run ends by the exit key (%s)" % status)
    c.that("ams: run state 1" not in out, "TilePuzzle: never paused")


def main():
    """Installs the suites and runs each check; 0 when all held."""
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    for suite in ("UIDemo", "Games"):
        for ext in (".jad", ".jar"):
            shutil.copy(os.path.join(wtk, suite + ext), os.path.join(z.suites, suite + ext))
        status, _ = z.install("file:///suites/%s.jad" % suite, timeout=400)
        c.that(status == 0, "%s installs" % suite)
    list_exit(c, z)
    tile_puzzle_menu(c, z)
    return zelk_runs.verdict("soft_key_tap_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
