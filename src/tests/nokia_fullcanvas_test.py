"""The Nokia UI end to end: the FullCanvas suite of tests/suites/nokiasuite installed from a
descriptor by the real executable, run headless from an input script with the screen read
back through screenshots and the sound written into the WAV sink. The FullCanvas takes the
whole screen and refuses commands; its DirectGraphics drawing is checked pixel by pixel
against the figures the MIDlet uses (shape insides and outsides, exact pixel blocks, a mirrored
image); the key 5 marks a corner and plays a ringing tone of A for 600 ms, a 300 ms rest and C
for 600 ms, whose notes are found in the recording by their loudness and pitch.
Usage: nokia_fullcanvas_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "media", "tests"))
import audiodemo_test as audio  # noqa: E402

W, H = 240, 320
BACKGROUND = screen_shots.rgb565(0x000080)
RED = screen_shots.rgb565(0xFF0000)
GREEN = screen_shots.rgb565(0x00FF00)
MARK = screen_shots.rgb565(0xFFFF00)


def argb_pixel(i, j):
    return 0x00FFFFFF if (i + j) % 4 == 0 else 0xFF000000 | (i * 16) << 16 | (j * 16) << 8 | 0x40


def short_pixel(i, j):
    return (i * 2) << 11 | (j * 4) << 5 | (i + j)


def image_column(x, y):
    """The 16 x 16 image before mirroring: a black top row over red and blue ramps."""
    return 0 if y == 0 else (x * 16) << 16 | (255 - x * 16)


def expected(x, y, marked):
    """The RGB565 value the drawing gives at (x, y), or None on a shape's edge."""
    if 200 <= x < 220 and 280 <= y < 300:
        return MARK if marked else BACKGROUND
    if 20 <= x <= 100 and 20 <= y <= 100:
        if x >= 22 and y >= 22 and x + y <= 116:
            return RED
        if x + y >= 124 or x < 18 or y < 18:
            return BACKGROUND
        return None
    if 140 <= x <= 220 and 20 <= y <= 60:
        if 142 <= x <= 218 and 22 <= y <= 58:
            return GREEN
        return None
    if 20 <= x < 36 and 140 <= y < 156:
        p = argb_pixel(x - 20, y - 140)
        return BACKGROUND if p >> 24 == 0 else screen_shots.rgb565(p & 0xFFFFFF)
    if 60 <= x < 76 and 140 <= y < 156:
        return short_pixel(x - 60, y - 140)
    if 100 <= x < 116 and 140 <= y < 156:
        return screen_shots.rgb565(image_column(15 - (x - 100), y - 140))
    # Everything else, the triangle of alpha 0 included, is background.
    return BACKGROUND


def compare(c, shot, marked, what):
    wrong = []
    for y in range(H):
        for x in range(W):
            want = expected(x, y, marked)
            if want is not None and shot.pixel(x, y) != want:
                wrong.append((x, y, shot.pixel(x, y), want))
    for x, y, got, want in wrong[:8]:
        print("  at %d,%d: 0x%04X, expected 0x%04X" % (x, y, got, want))
    c.that(not wrong, "%s: %d pixels differ" % (what, len(wrong)))


def main():
    emulator, exe, work, jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    # The suite's JAR gets its manifest here; the descriptor repeats it with the JAR's place.
    z.install_own(c, jar, "nokiasuite", zelk_runs.suite_attributes("Nokia Suite", ["FullCanvas, , zelk.nokiasuite.FullCanvasMidlet"]))

    before = os.path.join(z.work, "before.ppm")
    after = os.path.join(z.work, "after.ppm")
    sink = os.path.join(z.work, "sound.wav")
    status, out = z.run(["-run", "0"], script="sleep 20000\nscreenshot %s\nkey 5 down 53\nkey 5 up\nsleep 4000\n"
                        "screenshot %s\nkey f4\nsleep 300\nkey f4\n" % (before, after),
                        env={"ZELK_AUDIO_SINK": "wav:" + sink})
    c.that(status == 0, "the run ends by the exit key")
    c.that("nokia: addCommand refused" in out, "the FullCanvas refuses a command")
    c.that("nokia: canvas 240x320" in out, "the FullCanvas has the whole screen")
    c.that("nokia: key 53" in out, "the key 5 reaches the FullCanvas as its key code")
    # The listener hears the tone start (0, playing) and end by itself (1, stopped).
    c.that("nokia: sound event 0" in out and "nokia: sound event 1" in out, "the listener hears playing, then stopped")
    c.that("play failed" not in out and "Exception" not in out, "nothing is thrown")
    for path, marked, what in ((before, False, "the drawing"), (after, True, "the drawing with the mark of key 5")):
        if c.that(os.path.exists(path), "screenshot " + os.path.basename(path) + " taken"):
            shot = screen_shots.Shot(path)
            compare(c, shot, marked, what)
            _, text, _ = screen_shots.task_bar_pixels(shot)
            c.that(text == 0, "%s: the FullCanvas owns the band of the hidden task bar (%d caption pixels)" % (what, text))

    if c.that(os.path.exists(sink), "the sound reaches the WAV sink"):
        x, rate = audio.load_mono(sink)
        notes = audio.sounds(audio.envelope(x, rate), gap_ms=100)
        c.that(len(notes) == 2, "two notes are heard: %s" % notes)
        if len(notes) == 2:
            (a0, a1), (b0, b1) = notes
            # A note sounds on a little after its end (the synthesizer's release), so the
            # rest shows as the time from one start to the next; the last note is cut at the
            # end of the file.
            c.near(900, b0 - a0, 40, "the second note starts a beat of 100 a minute and half a beat's rest "
                   "after the first (ms)")
            c.that(a1 - a0 >= 580, "the first note sounds for its beat (%d ms)" % (a1 - a0))
            c.near(600, b1 - b0, 60, "the second note lasts a beat (ms)")
            seg = x[a0 * rate // 1000 + 2205:a0 * rate // 1000 + 2205 + rate // 5]
            c.near(880.0, audio.pitch(seg, rate, 700.0, 1000.0), 8.0, "the first note is A of the default scale (Hz)")
            seg = x[b0 * rate // 1000 + 2205:b0 * rate // 1000 + 2205 + rate // 5]
            c.near(523.25, audio.pitch(seg, rate, 450.0, 600.0), 6.0, "the second note is C of the same scale (Hz)")
    return zelk_runs.verdict("nokia_fullcanvas_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
