"""Hostile suites through the real executable, headless: JARs made here from the error suite
of tests/suites (its classes, a manifest written here, then damaged on purpose).

  1. JARs whose directory lies about an entry (a size far too large, one byte too small, a
     little too large, a wrong CRC) and a JAR cut in half are refused as damaged (reason 36),
     JAR-only and through a descriptor, with no stack trace on the way; no temporary file of
     the install is left in suite storage. So is a JAR of 274 KB whose directory points 40
     more entries at one entry of 256 MB of deflated zeros: the refusal names the overlap,
     which the check finds before it inflates any entry (checking all 41 would inflate 10 GB).
  2. A suite that names as its MIDlet a class of the runtime (the system's own manager), a
     class its JAR does not hold, or a class file of its own under a runtime class's name is
     refused at install (reason 29); nothing is left behind.
  3. The sound suite installs; its first MIDlet, compiled on the device, catches a recursion
     without end, a call of a hidden library method and a call of a method its JAR lacks (its
     name changed here in the class file), each by its API class and by Throwable, twice, and
     prints a line holding U+0000 whole.
  4. Its second MIDlet's Canvas overflows the stack in every paint: keys still arrive, the
     second one ends the MIDlet, and the process ends by itself.
Usage: hostile_suite_test.py EMULATOR EXECUTABLE WORK ERRORSUITE_JAR"""
import os
import re
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import zelk_runs  # noqa: E402

MANIFEST = ("Manifest-Version: 1.0\nMIDlet-Name: {name}\nMIDlet-Vendor: Zelk\nMIDlet-Version: 1.0\n"
            "{midlets}MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n")
SOUND_MIDLETS = ("MIDlet-1: Errors, , zelk.errorsuite.ErrorMidlet\n"
                 "MIDlet-2: Paint, , zelk.errorsuite.PaintMidlet\n")


class Run(zelk_runs.CheckedZelk):
    """The test's work folder, its runs of the executable and its checks."""

    def temporary_files(self):
        """The files of an install in progress left in suite storage."""
        if not os.path.isdir(self.appdb):
            return []
        return sorted(f for f in os.listdir(self.appdb) if f.startswith("t.p"))

    def refused(self, name, reason):
        """Installs suites/<name>, which must be refused with reason, cleanly; the output."""
        rc, out = self.zelk(["-install", "file:///suites/" + name, "-force"])
        self.expect(rc == 1, "%s: the install ends with status 1 (%s)" % (name, rc))
        self.expect(re.search(r"failed: [^\n]*\(reason %d\b" % reason, out) is not None,
                    "%s: refused with reason %d" % (name, reason))
        self.expect(re.search(r"\tat |java\.lang\.Error|Exception caught", out) is None,
                    "%s: no stack trace and no internal error on the way" % name)
        self.expect(self.temporary_files() == [], "%s: no temporary file left (%s)" % (name, self.temporary_files()))
        return out


def make_jar(path, classes, manifest, extra=()):
    """A deflated JAR of the class entries (name, bytes), the manifest and extra entries."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("META-INF/MANIFEST.MF", manifest)
        for name, data in list(classes) + list(extra):
            z.writestr(name, data)


def central_entries(data):
    """(offset of the central header, name) of every entry of a ZIP's directory."""
    end = data.rindex(b"PK\x05\x06")
    count, = struct.unpack_from("<H", data, end + 10)
    pos, = struct.unpack_from("<I", data, end + 16)
    out = []
    for _ in range(count):
        n, m, k = struct.unpack_from("<HHH", data, pos + 28)
        out.append((pos, data[pos + 46:pos + 46 + n].decode()))
        pos += 46 + n + m + k
    return out


def lie(src, dst, entry, field, value):
    """A copy of the JAR src whose directory says value in field (16 CRC, 24 size) of entry."""
    data = bytearray(open(src, "rb").read())
    for pos, name in central_entries(bytes(data)):
        if name == entry:
            old, = struct.unpack_from("<I", data, pos + field)
            struct.pack_into("<I", data, pos + field, value(old) & 0xffffffff)
    open(dst, "wb").write(bytes(data))


def overlapping_jar(path, files, bomb_size, extra):
    """A JAR of the stored files (name, bytes), then "zeros.bin", bomb_size zero bytes
    deflated, and a directory that lists besides them extra entries z0.bin, z1.bin, ... all
    pointing at the local header of zeros.bin."""
    out, directory = bytearray(), bytearray()

    def entry(name, method, crc, packed_size, size, offset):
        n = name.encode()
        directory.extend(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, crc, packed_size,
                                     size, len(n), 0, 0, 0, 0, 0, offset) + n)

    def local(name, method, crc, packed):
        n = name.encode()
        out.extend(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, crc, len(packed), size_of[name],
                               len(n), 0) + n + packed)

    size_of = {name: len(data) for name, data in files}
    size_of["zeros.bin"] = bomb_size
    for name, data in files:
        at = len(out)
        local(name, 0, zlib.crc32(data), data)
        entry(name, 0, zlib.crc32(data), len(data), len(data), at)
    deflater = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk, crc, packed = bytes(1 << 20), 0, bytearray()
    for _ in range(bomb_size // len(chunk)):
        packed += deflater.compress(chunk)
        crc = zlib.crc32(chunk, crc)
    packed += deflater.flush()
    bomb_at = len(out)
    local("zeros.bin", 8, crc, bytes(packed))
    entry("zeros.bin", 8, crc, len(packed), bomb_size, bomb_at)
    for i in range(extra):
        entry("z%d.bin" % i, 8, crc, len(packed), bomb_size, bomb_at)
    count = len(files) + 1 + extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(directory), len(out), 0)
    with open(path, "wb") as f:
        f.write(bytes(out) + bytes(directory) + end)


def jad_for(jar_path, jad_path, name):
    """A descriptor for the JAR beside it."""
    with open(jad_path, "w") as f:
        f.write("MIDlet-Name: %s\nMIDlet-Vendor: Zelk\nMIDlet-Version: 1.0\nMIDlet-Jar-URL: %s\n"
                "MIDlet-Jar-Size: %d\n%s" % (name, os.path.basename(jar_path), os.path.getsize(jar_path),
                                             SOUND_MIDLETS))


def main():
    emulator, exe, work, suite_jar = sys.argv[1:5]
    r = Run(emulator, exe, work)
    with zipfile.ZipFile(suite_jar) as z:
        classes = [(i.filename, z.read(i)) for i in z.infolist() if i.filename.endswith(".class")]
    # Helper's method renamed in its own class file: the MIDlet's call of it finds none.
    helper = "zelk/errorsuite/Helper.class"
    classes = [(n, d.replace(b"\x00\x06linkMe", b"\x00\x06linkMx") if n == helper else d) for n, d in classes]
    r.expect(b"linkMx" in dict(classes)[helper], "Helper's method is renamed in the JAR")
    sound = os.path.join(r.suites, "Errors.jar")
    make_jar(sound, classes, MANIFEST.format(name="Errors", midlets=SOUND_MIDLETS))
    midlet = "zelk/errorsuite/ErrorMidlet.class"
    size = dict(classes)[midlet]

    # 1. Damaged archives.
    damaged = [
        ("HugeSize.jar", 24, lambda v: 0x7fff0000),
        ("ShortSize.jar", 24, lambda v: v - 1),
        ("LongSize.jar", 24, lambda v: v + 100),
        ("BadCrc.jar", 16, lambda v: v ^ 1),
    ]
    for name, field, value in damaged:
        lie(sound, os.path.join(r.suites, name), midlet, field, value)
        r.refused(name, 36)
    data = open(sound, "rb").read()
    open(os.path.join(r.suites, "Half.jar"), "wb").write(data[:len(data) // 2])
    r.refused("Half.jar", 36)
    os.makedirs(os.path.join(r.suites, "jad"))
    lie(sound, os.path.join(r.suites, "jad", "Lying.jar"), midlet, 24, lambda v: v - 1)
    jad_for(os.path.join(r.suites, "jad", "Lying.jar"), os.path.join(r.suites, "jad", "Lying.jad"), "Errors")
    r.refused("jad/Lying.jad", 36)
    manifest = MANIFEST.format(name="Overlap", midlets=SOUND_MIDLETS).encode()
    overlap = os.path.join(r.suites, "Overlap.jar")
    overlapping_jar(overlap, [("META-INF/MANIFEST.MF", manifest)] + classes, 256 << 20, 40)
    r.expect(os.path.getsize(overlap) < 300 * 1024, "the overlapping JAR is small (%d bytes)" % os.path.getsize(overlap))
    out = r.refused("Overlap.jar", 36)
    r.expect("JAR is corrupt (reason 36: an entry cannot be read: z0.bin: overlaps entry zeros.bin)" in out,
             "the refusal of the overlapping JAR names the overlap")

    # 2. MIDlet classes that are not the suite's own.
    foreign = [
        ("Manager.jar", "MIDlet-1: x, , com.zelk.ams.Manager\n", []),
        ("Absent.jar", "MIDlet-1: Errors, , zelk.errorsuite.ErrorMidlet\nMIDlet-2: y, , zelk.errorsuite.Absent\n", []),
        ("Shadow.jar", "MIDlet-1: x, , com.zelk.ams.Manager\n", [("com/zelk/ams/Manager.class", size)]),
    ]
    for name, midlets, extra in foreign:
        make_jar(os.path.join(r.suites, name), classes, MANIFEST.format(name=name[:-4], midlets=midlets), extra)
        r.refused(name, 29)
    rc, out = r.zelk(["-list"])
    r.expect("No MIDlet Suites installed" in out, "no refused suite was installed")

    # 3. The sound suite and its errors.
    rc, out = r.zelk(["-install", "file:///suites/Errors.jar", "-force"])
    r.expect(rc == 0, "the sound suite installs")
    rc, out = r.zelk(["-run", "0", "-midletNum", "1"])
    r.expect(rc == 0, "the error MIDlet ends by itself with status 0")
    cases = (("recursion", "OutOfMemoryError", "com.zelk.system.StackOverflowError"),
             ("hidden method", "Error", "com.zelk.system.IncompatibleClassChangeError"),
             ("missing method", "Error", "com.zelk.system.IncompatibleClassChangeError"))
    for what, clause, cls in cases:
        for rnd in (0, 1):
            line = "[JAVA]errors: %s round %d caught by %s, by Throwable true" % (what, rnd, clause)
            r.expect(line in out.splitlines(), "%s, round %d: caught by %s and by Throwable" % (what, rnd, clause))
        r.expect("[JAVA]errors: %s raises %s" % (what, cls) in out.splitlines(), "%s raises %s" % (what, cls))
    r.expect("[JAVA]errors: recursion reached depth above 100" in out.splitlines(), "the recursion went deep")
    r.expect("[JAVA]errors: before\u2400after" in out.splitlines(), "a U+0000 keeps the rest of its line")

    # 4. A Canvas whose every paint overflows the stack.
    script = ["sleep 8000", "key up", "sleep 3000", "key down", "sleep 3000"]
    rc, out = r.zelk(["-run", "0", "-midletNum", "2"], script)
    lines = out.splitlines()
    r.expect(rc == 0, "the second key ends the MIDlet and the run with status 0")
    r.expect("[JAVA]paint: overflowing paint starts" in lines, "the first paint overflowed")
    keys = [l for l in lines if l.startswith("[JAVA]paint: key ")]
    r.expect(len(keys) == 2 and all(l.endswith("after an overflowing paint") for l in keys),
             "both keys arrive after overflowing paints (%s)" % keys)
    r.expect("[JAVA]paint: overflowing paint again" in lines, "the paint after the first key overflowed again")

    if r.failures:
        print("%d failed:\n  %s" % (len(r.failures), "\n  ".join(r.failures)))
        sys.exit(1)
    print("all passed")


if __name__ == "__main__":
    main()
