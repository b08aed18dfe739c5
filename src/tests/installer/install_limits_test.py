"""Suites at the installer's limits, with the real executable (JARs made here at run time from
the error suite of tests/suites; nothing large is kept in the source tree):

  1. Entries of zeros of 8 MB, 64 MB and 1 GB (tiny once deflated), each in a JAR of its own,
     installed JAR-only under a heap limit of 512 KB: as a resource the suite installs (the
     archive check streams the entry through its length and CRC checks); as a class file the
     install fails in words with its reason, status 1 and nothing left behind (no temporary
     file, no suite listed, no suite folder file). No run may end in "Exception caught".
  2. The installed suite's code image resealed with a stack-map table whose longest map is
     huge: the launch refuses the image (the collector's registration bounds it) and
     compiles the suite in memory; its MIDlet runs as before.
  3. A descriptor line of 9,000 characters and a manifest line of as many are refused, naming
     the attribute and the line limit.
  4. A suite of 100,000 entries from a loopback server, whose JAR's directory needs more heap
     than a limit of 4 MB allows: refused with reason 66, status 1, and its downloaded copy (the
     temporary file, 9 MB) removed with the install, not left for the next start.
Usage: install_limits_test.py EMULATOR EXECUTABLE WORK ERRORSUITE_JAR"""
import functools
import hashlib
import http.server
import os
import re
import struct
import sys
import threading
import time
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import zelk_runs  # noqa: E402

MIDLET = "Errors, , zelk.errorsuite.ErrorMidlet"
HEAP_LIMIT = "-Dcom.zelk.vm.heapLimit=512K"
MB = 1 << 20
# The longest line of a descriptor or manifest the installer reads.
LINE_LIMIT = 8192

# Code images (the loader's format): a header of seven big-endian words, the raw deflate body
# up to the tail offset (header word 6), the tail, a SHA-256 seal of body and tail followed by
# the header. Blocks of 8 KB from CODE_BASE; a stack-map table's head is five words.
HEADER = 28
SEAL = 32
CODE_BASE = 0x40000000
BLOCK = 8192
LONGEST_MAP_AT = 16


class Run(zelk_runs.CheckedZelk):
    """The test's work folder, its runs and its checks."""

    def leftovers(self):
        """Files of a suite or of an install in progress in suite storage."""
        if not os.path.isdir(self.appdb):
            return []
        return sorted(f for f in os.listdir(self.appdb) if re.match(r"t\.p|s\d+_|swapfile", f))

    def no_internal_error(self, what, out):
        """No stack trace and no uncaught exception on the way."""
        self.expect(re.search(r"Exception caught|\tat |OutOfMemoryError", out) is None,
                    "%s: no uncaught exception or stack trace" % what)


def zeros_jar(path, classes, name, size):
    """A JAR-only suite of the error suite's classes with one more entry, name, of size zero
    bytes, deflated as it is written (never held whole here)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"
                   + zelk_runs.suite_attributes(os.path.basename(path)[:-4], [MIDLET]))
        for n, data in classes:
            z.writestr(n, data)
        info = zipfile.ZipInfo(name)
        info.compress_type = zipfile.ZIP_DEFLATED
        piece = bytes(MB)
        with z.open(info, "w") as entry:
            for _ in range(size // MB):
                entry.write(piece)


def zero_entries(r, classes):
    """Part 1: each size as a resource installs, as a class fails in words; bounded heap."""
    for size, label in ((8 * MB, "8 MB"), (64 * MB, "64 MB"), (1024 * MB, "1 GB")):
        for kind, name in (("resource", "zeros.bin"), ("class", "zelk/zeros/Zeros.class")):
            stem = "Zeros%s%s" % (label.replace(" ", ""), kind.capitalize())
            jar = os.path.join(r.suites, stem + ".jar")
            zeros_jar(jar, classes, name, size)
            what = "%s of %s as a %s" % (stem, label, kind)
            start = time.monotonic()
            rc, out = r.run([HEAP_LIMIT, "-install", "file:///suites/%s.jar" % stem, "-force"], timeout=1800,
                            label="install of " + what, leds=False)
            print("%s: %.1f s" % (what, time.monotonic() - start))
            r.no_internal_error(what, out)
            if kind == "resource":
                r.expect(rc == 0 and re.search(r"Installed %s from" % stem, out) is not None,
                         "%s installs under a 512 KB heap limit" % what)
                rc, out = r.zelk(["-remove", "all"])
                r.expect(rc == 0, "%s is removed again" % what)
            else:
                r.expect(rc == 1, "%s: the install fails with status 1 (%s)" % (what, rc))
                r.expect(re.search(r"Install of \S+ failed: [^\n]*\(reason 66: %s: class file of %d bytes\)"
                                   % (re.escape(name), size), out) is not None,
                         "%s: refused in words naming the class file and its size" % what)
            r.expect(r.leftovers() == [], "%s: nothing left in suite storage (%s)" % (what, r.leftovers()))
            rc, out = r.zelk(["-list"])
            r.expect("No MIDlet Suites installed" in out, "%s: no suite is listed afterwards" % what)
            os.remove(jar)


def many_entries(r, classes):
    """Part 4: a suite of 100,000 small entries, its descriptor and JAR from a loopback server."""
    stem = "ManyEntries"
    jar = os.path.join(r.suites, stem + ".jar")
    attributes = zelk_runs.suite_attributes(stem, [MIDLET])
    with zipfile.ZipFile(jar, "w", zipfile.ZIP_STORED) as z:
        z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n" + attributes)
        for n, data in classes:
            z.writestr(n, data)
        for i in range(100000 - len(classes) - 1):
            z.writestr("e/%d" % i, b"")
    with open(os.path.join(r.suites, stem + ".jad"), "w") as f:
        f.write(attributes + "MIDlet-Jar-URL: %s.jar\nMIDlet-Jar-Size: %d\n" % (stem, os.path.getsize(jar)))
    handler = functools.partial(QuietFiles, directory=r.suites)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/%s.jad" % (server.server_address[1], stem)
    # A heap of 4 MB cannot hold the directory: it runs out while the directory is read.
    rc, out = r.run(["-Dcom.zelk.vm.heapLimit=4M", "-install", url, "-force"], label="install of 100,000 entries",
                    leds=False)
    server.shutdown()
    r.no_internal_error(stem, out)
    r.expect(rc == 1 and re.search(r"Install of \S+ failed: [^\n]*\(reason 66", out) is not None,
             "100,000 entries: refused with reason 66 and status 1 (%s)" % rc)
    r.expect(r.leftovers() == [], "100,000 entries: nothing left in suite storage (%s)" % r.leftovers())
    os.remove(jar)


class QuietFiles(http.server.SimpleHTTPRequestHandler):
    """Serves a folder's files without a log line per request."""

    def log_message(self, *args):
        pass


def blocks_of(body):
    """(offset in body, used bytes) of every block of an inflated image body, in order."""
    blocks, at = [], 0
    while at < len(body):
        tables, = struct.unpack_from(">I", body, at)
        at += 4 + tables
        count, = struct.unpack_from(">I", body, at)
        at += 4
        for _ in range(count):
            used, = struct.unpack_from(">I", body, at)
            blocks.append((at + 4, used))
            at += 4 + used
    return blocks


def stack_map_tables(tail):
    """The image addresses of the blocks' stack-map tables (the tail's fourth field)."""
    words = lambda at, n: struct.unpack_from(">%dI" % n, tail, at)  # noqa: E731
    symbols, = words(4, 1)
    at = 8 + 4 * symbols + 8
    count, = words(at, 1)
    return list(words(at + 4, count))


def forge_longest_map(path, longest):
    """Rewrites the code image at path with its first stack-map table's longest map set to
    longest and the seal made again, as a forger would."""
    data = open(path, "rb").read()
    header = bytearray(data[:HEADER])
    tail_at, = struct.unpack_from(">I", header, 24)
    body = zlib.decompress(data[HEADER:tail_at], -15)
    tail = data[tail_at:len(data) - SEAL]
    table = stack_map_tables(tail)[0]
    offset, used = blocks_of(body)[(table - CODE_BASE) // BLOCK]
    at = offset + (table - CODE_BASE) % BLOCK + LONGEST_MAP_AT
    forged = bytearray(body)
    struct.pack_into("<I", forged, at, longest)
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    packed = packer.compress(bytes(forged)) + packer.flush()
    struct.pack_into(">I", header, 24, HEADER + len(packed))
    seal = hashlib.sha256(packed + tail + bytes(header)).digest()
    open(path, "wb").write(bytes(header) + packed + tail + seal)


def forged_image(r, jar):
    """Part 2: a huge longest map in an installed suite's image; refused, compiled, runs."""
    r.lay_down(jar, "Errors", zelk_runs.suite_attributes("Errors", [MIDLET]))
    rc, out = r.zelk(["-install", "file:///suites/Errors.jad", "-force"])
    r.expect(rc == 0, "the error suite installs")
    images = [f for f in os.listdir(r.appdb) if f.endswith(".obj")]
    r.expect(len(images) == 1, "it has a code image (%s)" % images)
    if len(images) != 1:
        return
    forge_longest_map(os.path.join(r.appdb, images[0]), 0x40000000)
    rc, out = r.zelk(["-run", "0", "-midletNum", "1"])
    r.expect(re.search(r"code image \S+ refused: stack map table at [0-9a-f]+: bad longest map", out) is not None,
             "the launch refuses the forged image, naming the table and why")
    r.expect(rc == 0, "the run ends with status 0 (%s)" % rc)
    r.expect("[JAVA]errors: recursion reached depth above 100" in out.splitlines(),
             "the MIDlet, compiled in memory, runs")
    rc, out = r.zelk(["-remove", "all"])


def long_lines(r, jar):
    """Part 3: a 9,000-character line in a descriptor and in a manifest."""
    long_value = "x" * 9000
    more = [("MIDlet-Description", long_value)]
    r.lay_down(jar, "LongJad", zelk_runs.suite_attributes("LongJad", [MIDLET]))
    with open(os.path.join(r.suites, "LongJad.jad"), "a") as f:
        f.write("MIDlet-Description: %s\n" % long_value)
    with zipfile.ZipFile(jar) as src, zipfile.ZipFile(os.path.join(r.suites, "LongManifest.jar"), "w",
                                                      zipfile.ZIP_DEFLATED) as dst:
        dst.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"
                     + zelk_runs.suite_attributes("LongManifest", [MIDLET], more=more))
        for n in src.namelist():
            if n.upper() != "META-INF/MANIFEST.MF":
                dst.writestr(n, src.read(n))
    for url in ("file:///suites/LongJad.jad", "file:///suites/LongManifest.jar"):
        rc, out = r.zelk(["-install", url, "-force"])
        r.no_internal_error(url, out)
        r.expect(rc == 1, "%s: the install fails with status 1 (%s)" % (url, rc))
        r.expect(re.search(r"failed: [^\n]*\(reason 29: MIDlet-Description: line longer than %d characters\)"
                           % LINE_LIMIT, out) is not None,
                 "%s: refused naming the attribute and the line limit" % url)
        r.expect(r.leftovers() == [], "%s: nothing left in suite storage (%s)" % (url, r.leftovers()))


def main():
    emulator, exe, work, suite_jar = sys.argv[1:5]
    r = Run(emulator, exe, work)
    with zipfile.ZipFile(suite_jar) as z:
        classes = [(i.filename, z.read(i)) for i in z.infolist() if i.filename.endswith(".class")]
    parts = sys.argv[5].split(",") if len(sys.argv) > 5 else ["zeros", "image", "lines", "entries"]
    if "lines" in parts:
        long_lines(r, suite_jar)
    if "entries" in parts:
        many_entries(r, classes)
    if "image" in parts:
        forged_image(r, suite_jar)
    if "zeros" in parts:
        zero_entries(r, classes)
    return zelk_runs.verdict("install_limits_test", r.failures)


if __name__ == "__main__":
    sys.exit(main())
