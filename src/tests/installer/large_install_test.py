"""The bounded install with the real executable: a generated suite whose compiled code is many
times the eight 8 KB blocks the image writer holds (tests/suites/largesuite.cmake) is installed
from its descriptor under a heap limit far below its code size, its code image must hold at
least MIN_BLOCKS blocks, and its MIDlet, run from that image, must print the total worked out
when the sources were generated. The run has the default heap: a running suite's code blocks
are pinned arrays of the heap, so only the install is bounded, not the run.
Then a version 2.0 of the suite whose last compiled method has a switch whose jump table is
longer than a block, which an image cannot hold in one piece (GIANT_JAR: over 300 KB of code
first, so groups have gone to the file when it fails), must fail to install, saying so in words,
and leave everything of version 1.0 as it was: its code image byte for byte, no temporary file,
the same total from its MIDlet.
Usage: large_install_test.py EMULATOR EXECUTABLE WORK SUITE_JAR HEAP_LIMIT_KB GIANT_JAR"""
import hashlib
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

# 400 KB of code: several times the 64 KB ring.
MIN_BLOCKS = 50


def image_blocks(root):
    """The code image files below root with their block counts (the tail's first word)."""
    found = []
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(".obj"):
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                tail = struct.unpack(">I", data[24:28])[0]
                found.append((name, struct.unpack(">I", data[tail:tail + 4])[0], len(data)))
    return found


def files_below(root):
    """Every file below root (relative path) with the SHA-256 of its bytes."""
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = hashlib.sha256(f.read()).hexdigest()
    return found


def run_total(c, z, what):
    """Runs the suite's MIDlet; the total it printed (None when none) after checking it."""
    rc, out = z.run(["-run", "0", "-midletNum", "1"], timeout=1500, label=what)
    m = re.search(r"largesuite: total (-?\d+) (as expected|but expected -?\d+)", out)
    c.that(m is not None and m.group(2) == "as expected", "%s: the MIDlet computes the generated total: %s"
           % (what, m.group(0) if m else "no total printed"))
    c.that("Cannot load the code" not in out and "Compiling" not in out,
           "%s: the run loads the image, it does not compile" % what)
    c.that(rc == 0, "%s: the run ends" % what)
    return m.group(1) if m else None


def giant_update(c, z, giant, total):
    """Version 2.0 with a jump table an image cannot hold: refused in words, version 1.0 kept."""
    before = files_below(z.root)
    z.lay_down(giant, "giantsuite", attributes("2.0"))
    before.update((k, v) for k, v in files_below(z.root).items() if k.startswith("suites"))
    rc, out = z.install("file:///suites/giantsuite.jad", timeout=1500, label="install of the giant method")
    c.that(rc != 0, "the install of a jump table longer than a block fails (exit %d)" % rc)
    c.that(re.search(r"Install of \S+ failed: Large Suite could not be compiled\. \(reason 61: Code of method huge "
                     r"of zelk\.largesuite\.Giant needs \d+ bytes in one piece, more than a block of 8 KB\)",
                     out) is not None,
           "it says in words that the suite could not be compiled and which method's code does not fit")
    c.that("Out of memory" not in out, "it does not blame the heap")
    after = files_below(z.root)
    changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k)
                     and not k.endswith((".log", ".lck")))
    c.that(not changed, "every file of the data root is as before, the code image byte for byte: %s" % changed)
    c.that(run_total(c, z, "version 1.0 after the failed update") == total,
           "version 1.0 still computes its total")


def attributes(version):
    """The large suite's descriptor lines at version."""
    return zelk_runs.suite_attributes("Large Suite", ["Large, , zelk.largesuite.Main"]).replace(
        "MIDlet-Version: 1.0", "MIDlet-Version: " + version)


def main():
    emulator, exe, work, jar, limit_kb, giant = (sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]),
                                                 sys.argv[6])
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    z.lay_down(jar, "largesuite", attributes("1.0"))
    limit = "-Dcom.zelk.vm.heapLimit=%dK" % limit_kb
    rc, out = z.run([limit, "-install", "file:///suites/largesuite.jad", "-force"], timeout=1500,
                    label="install under %d KB" % limit_kb)
    c.that(rc == 0 and "failed" not in out, "the large suite installs under a heap limit of %d KB" % limit_kb)
    images = image_blocks(z.root)
    print("code images: %s" % images)
    c.that(len(images) == 1, "the install left one code image")
    if images:
        c.that(images[0][1] >= MIN_BLOCKS and images[0][1] * 8 > 2 * limit_kb,
               "its code fills %d blocks of 8 KB, over twice the heap limit" % images[0][1])
    total = run_total(c, z, "run")
    giant_update(c, z, giant, total)
    return zelk_runs.verdict("large_install_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
