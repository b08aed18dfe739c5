"""The WTK's PushPuzzle end to end: Games installed from its descriptor by the real executable,
then its MIDlet run headless from input scripts with the screen read back through the script's
screenshots. A fresh data root means a fresh score store, so the first run shows level 0 (the
board the MIDlet builds itself) in theme 0 (tiles the MIDlet draws in its own colours); arrow
keys move the pusher a cell at a time (pushing a packet on the way); "Switch Theme" swaps the
tile set for Theme-1.png and keeps the choice in the score store, so the next run starts with
it. Every expectation comes from the MIDlet's own data (its board, colours and theme image,
read here by a PNG reader of this test's own), never from the runtime's output.
Usage: pushpuzzle_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import glob
import os
import shutil
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

# The Canvas on the 240x320 screen: below the title bar, above the soft-key bar.
CANVAS_X, CANVAS_Y, CANVAS_W, CANVAS_H = 0, 26, 240, 268

# Level 0 as the MIDlet builds it: 9 by 7 cells inside a wall, two packets, two stores, the
# pusher in the top left corner.
BOARD_W, BOARD_H = 9, 7
PACKETS = [(2, 2), (4, 4)]
STORES = [(4, 2), (6, 4)]
START = (1, 1)
GROUND, PACKET, STORE, WALL = 1, 2, 3, 4

# Theme 0: the MIDlet's colours, drawn into a strip of five cells (ground, packet, store,
# wall, pusher) whose size fits the board to the Canvas.
GROUND0, PACKET0, STORE0, WALL0, PUSHER0 = 0xFFFFFF, 0xFF6D00, 0xB60055, 0x006D55, 0x6D6DFF
WHITE = screen_shots.rgb565(0xFFFFFF)


def tile_at(cell, packets):
    """The tile of a board cell: walls round the edge, packets (also on a store), stores, ground."""
    c, r = cell
    if c >= BOARD_W or r >= BOARD_H:
        return GROUND
    if c in (0, BOARD_W - 1) or r in (0, BOARD_H - 1):
        return WALL
    if cell in packets:
        return PACKET
    if cell in STORES:
        return STORE
    return GROUND


def theme0_pixel(tile, u, v, size):
    """The theme-0 colour at (u, v) of a tile, or None where the drawing is not pinned here."""
    if tile == GROUND:
        return GROUND0
    if tile == WALL:
        return WALL0
    if tile == PACKET:
        inside = 1 <= u <= size - 2 and 1 <= v <= size - 2
        return PACKET0 if inside else GROUND0
    if tile == STORE:
        edge = ((u in (1, size - 1) and 1 <= v <= size - 1) or (v in (1, size - 1) and 1 <= u <= size - 1))
        return STORE0 if edge else GROUND0
    # The pusher is a filled circle: its corners stay white, its centre is the pusher colour.
    if (u, v) in ((0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)):
        return GROUND0
    if (u, v) == (size // 2, size // 2):
        return PUSHER0
    return None


def expected_theme0(pusher, packets):
    """A function of Canvas coordinates giving theme 0's RGB565 value or None."""
    size = min((CANVAS_H - 14) // BOARD_H, CANVAS_W // BOARD_W)

    def at(x, y):
        cell = (x // size, y // size)
        tile = 5 if cell == pusher else tile_at(cell, packets)
        rgb = theme0_pixel(tile, x % size, y % size, size)
        return None if rgb is None else screen_shots.rgb565(rgb)
    return at


def expected_theme(png, pusher, packets):
    """A function of Canvas coordinates giving the theme image's RGB565 value: the tiles are
    its cells 1 to 4, the pusher its cell 5 drawn untransformed (the MIDlet sets no turn)."""
    width, height, argb = png
    size = min(width, height)

    def at(x, y):
        cell = (x // size, y // size)
        tile = 5 if cell == pusher else tile_at(cell, packets)
        return screen_shots.rgb565(argb[(y % size) * width + (tile - 1) * size + x % size] & 0xFFFFFF)
    return at


def compare(c, shot, expect, what):
    """Every Canvas pixel against the expectation; prints the first differences."""
    wrong = []
    checked = 0
    for y in range(CANVAS_H):
        for x in range(CANVAS_W):
            want = expect(x, y)
            if want is None:
                continue
            checked += 1
            got = shot.pixel(CANVAS_X + x, CANVAS_Y + y)
            if got != want:
                wrong.append((x, y, got, want))
    for x, y, got, want in wrong[:8]:
        print("  at %d,%d: 0x%04X, expected 0x%04X" % (x, y, got, want))
    return c.that(checked > CANVAS_W * CANVAS_H // 2 and not wrong,
                  "%s: %d of %d pixels differ" % (what, len(wrong), checked))


def run(z, name, steps, args):
    """Runs the executable with an input script of steps; a step "shot:<n>" takes a screenshot
    into <work>/<name>-<n>.ppm. Ends the MIDlet with the exit key twice. Returns the exit code,
    the output and the screenshots by name."""
    lines = ["sleep 25000"]
    shots = {}
    for s in steps:
        if s.startswith("shot:"):
            path = os.path.join(z.work, "%s-%s.ppm" % (name, s[5:]))
            shots[s[5:]] = path
            lines.append("screenshot " + path)
        else:
            lines.append(s)
    lines += ["key f4", "sleep 300", "key f4"]
    status, out = z.run(args, timeout=400, script=lines, label=name)
    loaded = {}
    for key, path in shots.items():
        loaded[key] = screen_shots.Shot(path) if os.path.exists(path) else None
    return status, out, loaded


def main():
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    for f in ("Games.jad", "Games.jar"):
        shutil.copy(os.path.join(wtk, f), os.path.join(z.suites, f))
    with zipfile.ZipFile(os.path.join(wtk, "Games.jar")) as jar:
        theme_png = os.path.join(z.work, "Theme-1.png")
        with open(theme_png, "wb") as f:
            f.write(jar.read("example/pushpuzzle/images/Theme-1.png"))
    theme1 = screen_shots.read_png(theme_png)
    c = screen_shots.Checks()
    status, _ = z.install("file:///suites/Games.jad", timeout=400)
    c.that(status == 0, "Games installs from its descriptor")
    launch = ["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "3"]

    # First run: a fresh score store. Right moves the pusher onto ground; down pushes the
    # packet below it a cell further; "Switch Theme" (the third entry of the right soft key's
    # menu, after "Previous Level" and "Change Level") loads Theme-1.png; left moves the
    # pusher back a cell.
    theme_keys = ["key f2", "sleep 1500"] + ["key down", "sleep 300"] * 2 + ["key return", "sleep 3000"]
    steps = ["shot:start", "key right", "sleep 2000", "shot:right", "key down", "sleep 2000", "shot:push"]
    steps += theme_keys + ["shot:theme", "key left", "sleep 2000", "shot:left"]
    rc, out, shots = run(z, "first", steps, launch)
    c.that(rc == 0, "the first run ends by the exit key")
    c.that("ams: foreground example.pushpuzzle.PushPuzzle" in out, "PushPuzzle comes to the front")
    c.that("Score open failed" not in out and "Exception" not in out, "the score store opens, nothing is thrown")
    for key in ("start", "right", "push", "theme", "left"):
        c.that(shots.get(key) is not None, "screenshot " + key + " taken")
    if shots.get("start") is not None:
        back, text, other = screen_shots.task_bar_pixels(shots["start"])
        c.that(back > 240 * 26 // 2 and text >= 20 and other == 0,
               "the task bar above the Canvas shows its caption (%d background, %d text, %d other pixels)"
               % (back, text, other))
    if all(shots.get(k) is not None for k in ("start", "right", "push", "theme", "left")):
        packets = list(PACKETS)
        compare(c, shots["start"], expected_theme0(START, packets), "level 0 in theme 0 at the start")
        compare(c, shots["right"], expected_theme0((2, 1), packets), "right moves the pusher one cell")
        pushed = [(2, 3), (4, 4)]
        compare(c, shots["push"], expected_theme0((2, 2), pushed), "down pushes the packet below one cell on")
        compare(c, shots["theme"], expected_theme(theme1, (2, 2), pushed), "Switch Theme draws Theme-1.png's tiles")
        compare(c, shots["left"], expected_theme(theme1, (1, 2), pushed), "left moves the pusher in the new theme")

    # The score store keeps level 0 in theme 1: the level record is a tag 1, the level and
    # the theme as big-endian ints.
    stores = glob.glob(os.path.join(z.appdb, "*_d*.db"))
    c.that(len(stores) == 1, "one record store file: %s" % stores)
    if len(stores) == 1:
        with open(stores[0], "rb") as f:
            data = f.read()
        c.that("PushPuzzleScores".encode("utf-16-be") in data[:72], "it is the PushPuzzleScores store")
        c.that(b"\x01\x00\x00\x00\x00\x00\x00\x00\x01" in data, "it holds the level record of level 0, theme 1")

    # Second run: the theme comes from the store; the level starts over.
    rc, out, shots = run(z, "second", ["shot:start"], launch)
    c.that(rc == 0, "the second run ends by the exit key")
    if c.that(shots.get("start") is not None, "screenshot of the second run taken"):
        compare(c, shots["start"], expected_theme(theme1, START, list(PACKETS)),
                "the next run starts in Theme-1.png from the store")
    return zelk_runs.verdict("pushpuzzle_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
