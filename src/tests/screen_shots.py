"""Helpers of the headless end-to-end runs that read the screen back: the input script's
screenshots (binary PPM files whose bytes carry each RGB565 channel in their top bits), a
small PNG reader of our own for the expectations (so that they never come from the runtime's
decoder), a check list that prints every check, and the laying down of a suite of our own as
a descriptor and JAR for a run to install."""
import struct
import zlib


class Shot:
    """A screenshot as RGB565 values; pixel(x, y) is 0 outside."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = []
        at = 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        at += 1
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("%s is not an 8-bit binary PPM" % path)
        self.width, self.height = int(fields[1]), int(fields[2])
        body = data[at:at + self.width * self.height * 3]
        if len(body) != self.width * self.height * 3:
            raise ValueError("%s is short" % path)
        self.pixels = [(body[i] >> 3) << 11 | (body[i + 1] >> 2) << 5 | body[i + 2] >> 3
                       for i in range(0, len(body), 3)]

    def pixel(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.pixels[y * self.width + x]
        return 0


def rgb565(rgb):
    """The display value of a 0xRRGGBB colour: each channel's top bits."""
    return (rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F)


def channels(value):
    """The (red, green, blue) bytes of an RGB565 value, each channel in its byte's top bits
    as the screenshot file carries it."""
    return (value >> 11) << 3, (value >> 5 & 0x3F) << 2, (value & 0x1F) << 3


# The shell's task bar across the top of the screen while no full-screen window hides it:
# the platform's highlight colour with the foreground window's caption in its highlight text
# colour.
TASK_BAR = rgb565(0x000080)
TASK_BAR_TEXT = rgb565(0xFFFFFF)


def band_height(width):
    """The height of the task bar (and of the soft-key bar): doubled on screens over 320 wide."""
    return 52 if width >= 321 else 26


def task_bar_pixels(shot):
    """The task bar band's pixels counted: (background, caption text, any other colour)."""
    back = text = other = 0
    for y in range(band_height(shot.width)):
        for x in range(shot.width):
            p = shot.pixel(x, y)
            if p == TASK_BAR:
                back += 1
            elif p == TASK_BAR_TEXT:
                text += 1
            else:
                other += 1
    return back, text, other


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(raw, width, height, bpp):
    """Rows of bytes from a filtered stream of height rows of width pixels; the rest of raw."""
    stride = width * bpp
    rows = []
    prev = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            corner = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                raise ValueError("filter %d" % kind)
        rows.append(line)
        prev = line
    return rows, raw[at:]


def read_png(path):
    """(width, height, pixels as 0xAARRGGBB) of an 8-bit RGB or RGBA PNG, interlaced or not."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    at = 8
    idat = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or colour not in (2, 6):
        raise ValueError("%s: only 8-bit RGB and RGBA are read here" % path)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    out = [0] * (width * height)

    def put(x, y, line, i):
        a = line[i * bpp + 3] if bpp == 4 else 0xFF
        out[y * width + x] = a << 24 | line[i * bpp] << 16 | line[i * bpp + 1] << 8 | line[i * bpp + 2]

    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    if not interlace:
        passes = [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        pw = (width - x0 + dx - 1) // dx
        ph = (height - y0 + dy - 1) // dy
        if pw <= 0 or ph <= 0:
            continue
        rows, raw = _unfilter(raw, pw, ph, bpp)
        for j, line in enumerate(rows):
            for i in range(pw):
                put(x0 + i * dx, y0 + j * dy, line, i)
    return width, height, out


class Checks:
    """Prints each check; counts the failed ones and keeps what they said."""

    def __init__(self):
        self.failed = 0
        self.failures = []

    def that(self, ok, what):
        """Prints the check; whether it held."""
        print(("ok     " if ok else "FAILED ") + what)
        if not ok:
            self.failed += 1
            self.failures.append(what)
        return ok

    def near(self, want, got, tolerance, what):
        """Checks that got (a number, or None when nothing was measured) lies within tolerance
        of want."""
        return self.that(got is not None and abs(got - want) <= tolerance,
                         "%s: %s, expected %s +- %s" % (what, got, want, tolerance))
