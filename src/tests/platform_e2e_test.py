"""The platform end to end: the suite of tests/suites/platformsuite installed from a
descriptor by the real executable and run headless from input scripts, the screen read back
through screenshots.
- HeapMidlet keeps allocating: at the default heap size it gets OutOfMemoryError with the heap
  at most 8 MB, and allocates again after dropping what it held.
- ScreenMidlet reports 65536 colours and, at ZELK_SCREEN_SIZE=480x640, a Canvas of that screen
  less its two bars, drawn across the whole width, below a task bar of twice the height.
- ScreenMidlet rotates: by its own platformRequest("ScreenRotate:90") and back, then by the
  script's orientation to 90 and back; each time its Canvas takes the turned size, and the
  soft-key bar below it shows the labels of its two commands in both orientations.
Usage: platform_e2e_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

BACKGROUND = screen_shots.rgb565(0x3060C0)
HEAP_SIZE = 8 * 1024 * 1024


def install(c, z, jar):
    """Lays the suite down as a descriptor and JAR and installs it."""
    z.install_own(c, jar, "platformsuite", zelk_runs.suite_attributes(
        "Platform Suite", ["Heap, , zelk.platformsuite.HeapMidlet", "Screen, , zelk.platformsuite.ScreenMidlet"]), 400)


def heap(c, z):
    rc, out = z.run(["-run", "0", "-midletNum", "1"], timeout=400, label="heap")
    m = re.search(r"heap: (out of memory|no OutOfMemoryError) after (\d+) KB, total (\d+)", out)
    c.that(m is not None and m.group(1) == "out of memory", "the allocating MIDlet gets OutOfMemoryError")
    if m:
        c.that(int(m.group(3)) <= HEAP_SIZE, "the heap holds at most 8 MB (%s bytes)" % m.group(3))
        c.that(int(m.group(2)) * 1024 <= HEAP_SIZE, "it held at most 8 MB (%s KB)" % m.group(2))
    c.that("heap: goes on with 65536 bytes" in out, "after dropping its blocks it allocates again")
    c.that(rc == 0, "the run ends")


def bar_labels(shot, top, bottom):
    """The number of pixel columns of the soft-key bar rows [top + 2, bottom) (below its edge
    line) holding a pixel of another colour than the bar's face, its most common colour: the
    labels' text. A bar drawn in one colour, or not at all, has none."""
    rows = range(top + 2, bottom)
    counts = {}
    for y in rows:
        for x in range(shot.width):
            counts[shot.pixel(x, y)] = counts.get(shot.pixel(x, y), 0) + 1
    face = max(counts, key=counts.get)
    return sum(1 for x in range(shot.width) if any(shot.pixel(x, y) != face for y in rows))


def canvas_filled(shot, width, height):
    """Whether the Canvas's colour reaches across the screen's width just below the title bar
    and just above the soft-key bar."""
    bar = screen_shots.band_height(width)
    rows = (bar + 2, height - bar - 3)
    return all(shot.pixel(x, y) == BACKGROUND for y in rows for x in (1, width // 2, width - 2))


def big_screen(c, z):
    shot = os.path.join(z.work, "big.ppm")
    rc, out = z.run(["-run", "0", "-midletNum", "2"], timeout=400, label="480x640",
                    script=["sleep 15000", "screenshot " + shot, "key f4", "sleep 300", "key f4"],
                    env={"ZELK_SCREEN_SIZE": "480x640"})
    c.that("screen: colors 65536 alpha 256 color true" in out, "Display.numColors() is 65536")
    c.that("screen: canvas 480x536" in out, "the Canvas has the screen's width and its height less two bars")
    if c.that(os.path.exists(shot), "screenshot at 480x640"):
        s = screen_shots.Shot(shot)
        c.that((s.width, s.height) == (480, 640), "the screen is 480x640 (%dx%d)" % (s.width, s.height))
        c.that(canvas_filled(s, 480, 640), "the Canvas is drawn across the 480 pixels")
        back, text, other = screen_shots.task_bar_pixels(s)
        c.that(back > 480 * 52 // 2 and text >= 20 and other == 0,
               "the task bar is 52 pixels high and shows a caption (%d background, %d text, %d other pixels)"
               % (back, text, other))
    c.that(rc == 0, "the run ends by the exit key")


def rotation(c, z):
    names = ["portrait", "request-90", "request-0", "script-90", "script-0"]
    shots = dict((n, os.path.join(z.work, n + ".ppm")) for n in names)
    keys = [
        "sleep 15000", "screenshot " + shots["portrait"],
        "key 1 down 49", "key 1 up", "sleep 6000", "screenshot " + shots["request-90"],
        "key 3 down 51", "key 3 up", "sleep 6000", "screenshot " + shots["request-0"],
        "orientation 90", "sleep 6000", "screenshot " + shots["script-90"],
        "orientation 0", "sleep 6000", "screenshot " + shots["script-0"],
        "key f4", "sleep 300", "key f4"]
    rc, out = z.run(["-run", "0", "-midletNum", "2"], timeout=400, label="rotation", script=keys)
    c.that("screen: request ScreenRotate:90 false" in out, "platformRequest(\"ScreenRotate:90\") is served in place")
    c.that("screen: request ScreenRotate:0 false" in out, "platformRequest(\"ScreenRotate:0\") is served in place")
    sizes = re.findall(r"screen: size changed (\d+)x(\d+)", out)
    turned = [s for s in sizes if s == ("320", "188")]
    c.that(len(turned) >= 2, "the Canvas takes the turned size twice, by request and by script: %s" % sizes)
    c.that(sizes and sizes[-1] == ("240", "268"), "and the upright size after the last turn back: %s" % sizes)
    for name in names:
        if not c.that(os.path.exists(shots[name]), "screenshot " + name):
            continue
        s = screen_shots.Shot(shots[name])
        upright = name in ("portrait", "request-0", "script-0")
        want = (240, 320) if upright else (320, 240)
        c.that((s.width, s.height) == want, "%s: the screen is %dx%d (%dx%d)" % ((name,) + want + (s.width, s.height)))
        c.that(canvas_filled(s, s.width, s.height), "%s: the Canvas fills the screen's width" % name)
        labels = bar_labels(s, s.height - 26, s.height)
        c.that(10 <= labels < s.width // 2, "%s: the soft-key bar shows its labels (%d columns of text)" % (name, labels))
    c.that(rc == 0, "the run ends by the exit key")


def main():
    emulator, exe, work, jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    install(c, z, jar)
    parts = sys.argv[5:] or ["heap", "big", "rotation"]
    if "heap" in parts:
        heap(c, z)
    if "big" in parts:
        big_screen(c, z)
    if "rotation" in parts:
        rotation(c, z)
    return zelk_runs.verdict("platform_e2e_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
