"""The exit key over an open soft-key menu: the WTK's Games installed by the real executable,
TilePuzzle run headless, its right soft key's menu opened, then the exit key pressed twice.
The menu must be on the screen when the exit key comes (screenshots before and after the
soft key differ), and the process must end by itself, with exit status 0, as it does when no
menu is open.
Usage: exit_over_menu_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402


def main():
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    for f in ("Games.jad", "Games.jar"):
        shutil.copy(os.path.join(wtk, f), os.path.join(z.suites, f))
    c = screen_shots.Checks()
    status, _ = z.install("file:///suites/Games.jad", timeout=400)
    c.that(status == 0, "Games installs from its descriptor")

    closed = os.path.join(z.work, "closed.ppm")
    opened = os.path.join(z.work, "opened.ppm")
    code, out = z.run(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"], timeout=150,
                      script="sleep 25000\nscreenshot %s\nkey f2\nsleep 2000\nscreenshot %s\nkey f4\nsleep 300\n"
                      "key f4\n" % (closed, opened))
    ended = code is not None
    if c.that(os.path.exists(closed) and os.path.exists(opened), "both screenshots taken"):
        a, b = screen_shots.Shot(closed), screen_shots.Shot(opened)
        c.that(a.pixels != b.pixels, "the right soft key opens the menu over TilePuzzle")
    c.that(ended, "the exit key pressed twice over the open menu ends the process")
    c.that(code == 0, "the process ends with exit status 0")
    return zelk_runs.verdict("exit_over_menu_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
