"""The task bar end to end: the WTK's UIDemo installed from its descriptor by the real
executable and its List MIDlet run headless from an input script. Its screens carry titles,
and the band across the top of the screen shows the shown screen's title as the form window's
caption: caption text on the task bar's colour, different for the main list and for the list
that its first entry opens; the band holds nothing else.
Usage: taskbar_screen_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402


def band(shot):
    """The band's pixels, rows top first."""
    h = screen_shots.band_height(shot.width)
    return [shot.pixel(x, y) for y in range(h) for x in range(shot.width)]


def main():
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    for f in ("UIDemo.jad", "UIDemo.jar"):
        shutil.copy(os.path.join(wtk, f), os.path.join(z.suites, f))
    c = screen_shots.Checks()
    status, _ = z.install("file:///suites/UIDemo.jad", timeout=400)
    c.that(status == 0, "UIDemo installs from its descriptor")

    # MIDlet 6 is the List demo: a main list whose first entry opens the exclusive list.
    main_list = os.path.join(z.work, "main.ppm")
    sub_list = os.path.join(z.work, "exclusive.ppm")
    code, _ = z.run(["-run", "0", "-midletNum", "6"], timeout=300,
                    script=["sleep 20000", "screenshot " + main_list, "key return", "sleep 3000",
                            "screenshot " + sub_list, "key f4", "sleep 300", "key f4"])
    c.that(code == 0, "the run ends by the exit key")
    shots = {}
    for name, path in (("the main list", main_list), ("the exclusive list", sub_list)):
        if not c.that(os.path.exists(path), "screenshot of %s taken" % name):
            continue
        shot = screen_shots.Shot(path)
        shots[name] = shot
        back, text, other = screen_shots.task_bar_pixels(shot)
        c.that(back > shot.width * screen_shots.band_height(shot.width) // 2 and text >= 20 and other == 0,
               "%s: the task bar shows its title (%d background, %d text, %d other pixels)" % (name, back, text, other))
    if len(shots) == 2:
        c.that(band(shots["the main list"]) != band(shots["the exclusive list"]),
               "another screen's title draws another band")
    return zelk_runs.verdict("taskbar_screen_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
