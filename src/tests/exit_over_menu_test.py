"""The exit key over an open soft-key menu: the WTK's Games installed by the real executable,
TilePuzzle run headless, its right soft key's menu opened, then the exit key pressed twice.
The menu must be on the screen when the exit key comes (screenshots before and after the
soft key differ), and the process must end by itself, with exit status 0, as it does when no
menu is open.
Usage: exit_over_menu_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402


def main():
    emulator, exe, work, wtk = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), sys.argv[4]
    shutil.rmtree(work, ignore_errors=True)
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "suites"))
    os.makedirs(os.path.join(work, "cwd"))
    for f in ("Games.jad", "Games.jar"):
        shutil.copy(os.path.join(wtk, f), os.path.join(root, "suites", f))
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(work, "home"), ZELK_SCREEN="headless")
    env.pop("ZELK_DEBUG_LOG", None)
    env.pop("ZELK_AUDIO_SINK", None)
    c = screen_shots.Checks()
    p = subprocess.run([emulator, exe, "-install", "file:///suites/Games.jad", "-force"],
                       cwd=os.path.join(work, "cwd"), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       env=env, timeout=400)
    print(p.stdout.decode("utf-8", "replace"))
    c.that(p.returncode == 0, "Games installs from its descriptor")

    closed = os.path.join(work, "closed.ppm")
    opened = os.path.join(work, "opened.ppm")
    script = os.path.join(work, "keys.script")
    with open(script, "w") as f:
        f.write("sleep 25000\nscreenshot %s\nkey f2\nsleep 2000\nscreenshot %s\nkey f4\nsleep 300\nkey f4\n"
                % (closed, opened))
    ended = True
    try:
        p = subprocess.run([emulator, exe, "-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"],
                           cwd=os.path.join(work, "cwd"), env=dict(env, ZELK_INPUT_SCRIPT=script),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=150)
        out = p.stdout.decode("utf-8", "replace")
        code = p.returncode
    except subprocess.TimeoutExpired as e:
        ended = False
        out = (e.stdout or b"").decode("utf-8", "replace")
        code = None
    print("== run (exit %s)\n%s" % (code, out))
    if c.that(os.path.exists(closed) and os.path.exists(opened), "both screenshots taken"):
        a, b = screen_shots.Shot(closed), screen_shots.Shot(opened)
        c.that(a.pixels != b.pixels, "the right soft key opens the menu over TilePuzzle")
    c.that(ended, "the exit key pressed twice over the open menu ends the process")
    c.that(code == 0, "the process ends with exit status 0")
    print("exit_over_menu_test: %d check(s) failed" % c.failed)
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
