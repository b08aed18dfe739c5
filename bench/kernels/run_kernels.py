#!/usr/bin/env python3
"""Runs the compute kernels in compiled Java and as C twins under qemu-arm and compares them.

  run_kernels.py --vm zelk_vmtests --c kernels_c --jar kernels.jar --check
      runs every kernel once on both sides; exit 1 when a checksum differs or a line is missing.
  run_kernels.py --vm ... --c ... --jar ... --plugin libzelk_insn_count.so [--runs 5]
      [--kernels a,b] [--image-map classimage.map --classes classes.jar]
      per kernel: guest instructions of the kernel alone (a run with the repeats minus a run
      with none, counted by the qemu plugin), the median of the kernels' own wall times over
      interleaved runs (both sides of a run pinned to one CPU), the Java/C ratio of each and their geometric means; with the image map
      and the library's classes, the compiled code bytes per bytecode byte of the library.
"""
import argparse
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

NAMES = ["sieve", "matmul", "fib", "calls", "fields", "intarray", "bytearray",
         "strbuf", "hashtable", "fmandel", "dmandel", "qsort", "alloc"]
# Repeats per kernel for a measurement: about 60 to 200 ms of C time for each under qemu-arm, so
# that the clocks' millisecond steps and the runs' fixed costs stay small against the time.
REPEATS = {"sieve": 800, "matmul": 120, "fib": 900, "calls": 200, "fields": 600, "intarray": 600,
           "bytearray": 600, "strbuf": 60, "hashtable": 60, "fmandel": 20, "dmandel": 20,
           "qsort": 200, "alloc": 20}
LINE = re.compile(r"kernel (\w+) n (\d+) checksum (-?\d+) ms (\d+)")


class Runner:
    """Starts one side of a kernel run under qemu-arm, optionally counting instructions."""

    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.root = os.path.join(work, "root")
        os.makedirs(os.path.join(self.root, "suites"), exist_ok=True)
        shutil.copy(args.jar, os.path.join(self.root, "suites", "kernels.jar"))

    def command(self, side, name, n, count_file):
        """The command line of one run of one side."""
        qemu = ["qemu-arm"]
        if count_file:
            qemu += ["-plugin", "%s,out=%s" % (self.args.plugin, count_file)]
        if side == "c":
            return qemu + [self.args.c, name, str(n)]
        return qemu + [self.args.vm, "-Dcom.zelk.vm.startClass=com.zelk.vmtests.SuiteCompileMain",
                       "-Dkernel.name=" + name, "-Dkernel.n=%d" % n,
                       "run:/suites/kernels.jar:com.zelk.kernels.Kernels"]

    def run(self, side, name, n, count=False, cpu=None):
        """Runs once, on the given CPU alone when one is given; (lines by kernel name,
        instructions or None)."""
        count_file = os.path.join(self.work, "count.txt") if count else None
        env = dict(os.environ, ZELK_DATA_ROOT=self.root)
        pin = None if cpu is None else (lambda: os.sched_setaffinity(0, {cpu}))
        out = subprocess.run(self.command(side, name, n, count_file), env=env, timeout=900,
                             preexec_fn=pin,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             errors="replace").stdout
        lines = {}
        for m in LINE.finditer(out):
            lines[m.group(1)] = (int(m.group(3)), int(m.group(4)))
        if not lines:
            sys.stderr.write("no kernel line from the %s side of %s:\n%s\n" % (side, name, out[-2000:]))
        insns = None
        if count_file:
            with open(count_file) as f:
                insns = int(f.read().strip())
        return lines, insns


def check(runner):
    """Every kernel once on both sides; 0 when all checksums agree."""
    java, _ = runner.run("java", "all", 1)
    c, _ = runner.run("c", "all", 1)
    bad = 0
    for name in NAMES:
        j = java.get(name, (None,))[0]
        k = c.get(name, (None,))[0]
        ok = j is not None and j == k
        bad += not ok
        print("%-10s java %12s  c %12s  %s" % (name, j, k, "ok" if ok else "DIFFERENT"))
    print("%d kernels, %d different" % (len(NAMES), bad))
    return 1 if bad else 0


def median(values):
    """Median of a non-empty list."""
    v = sorted(values)
    mid = len(v) // 2
    return v[mid] if len(v) % 2 else (v[mid - 1] + v[mid]) / 2.0


def geomean(values):
    """Geometric mean of positive numbers."""
    return math.exp(sum(math.log(x) for x in values) / len(values))


def measure(runner, names, runs):
    """The table of instruction and time ratios. The two sides of each timed run go back to
    back on the same CPU, a different one for each run: the CPUs of a virtual machine can
    differ by half in speed, and a side timed on fast ones against the other on slow ones would
    show that difference rather than the code's."""
    rows = []
    cpus = sorted(os.sched_getaffinity(0))
    for name in names:
        n = REPEATS[name]
        sides = {}
        for side in ("java", "c"):
            lines, full = runner.run(side, name, n, count=True)
            _, empty = runner.run(side, name, 0, count=True)
            sides[side] = {"insns": max(full - empty, 1), "sum": lines.get(name, (None,))[0], "ms": []}
        for r in range(runs):
            for side in ("java", "c"):
                lines, _ = runner.run(side, name, n, cpu=cpus[r % len(cpus)])
                if name in lines:
                    sides[side]["ms"].append(max(lines[name][1], 1))
        j, c = sides["java"], sides["c"]
        if j["sum"] != c["sum"] or not j["ms"] or not c["ms"]:
            print("%-10s checksums differ or a run failed (java %s, c %s)" % (name, j["sum"], c["sum"]))
            continue
        row = (name, j["insns"], c["insns"], j["insns"] / c["insns"], median(j["ms"]), median(c["ms"]),
               median(j["ms"]) / median(c["ms"]))
        rows.append(row)
        print("%-10s insns java %12d c %12d ratio %6.2f | ms java %8.1f c %8.1f ratio %6.2f" % row, flush=True)
    if rows:
        print("geometric mean: instructions %.2f, time %.2f (Java/C over %d kernels)"
              % (geomean([r[3] for r in rows]), geomean([r[6] for r in rows]), len(rows)))


def bytecode_bytes(classes_jar):
    """Total bytes of the methods' bytecode in every class file of a JAR."""
    total = 0
    with zipfile.ZipFile(classes_jar) as z:
        for entry in z.namelist():
            if entry.endswith(".class"):
                total += class_code_bytes(z.read(entry))
    return total


def class_code_bytes(data):
    """Bytes of bytecode in one class file (the code lengths of its Code attributes)."""
    pos = 8
    count, = struct.unpack_from(">H", data, pos)
    pos += 2
    utf8 = {}
    i = 1
    while i < count:
        tag = data[pos]
        if tag == 1:
            length, = struct.unpack_from(">H", data, pos + 1)
            utf8[i] = data[pos + 3:pos + 3 + length]
            pos += 3 + length
        elif tag in (3, 4, 9, 10, 11, 12, 18):
            pos += 5
        elif tag in (5, 6):
            pos += 9
            i += 1
        elif tag in (7, 8, 16):
            pos += 3
        elif tag == 15:
            pos += 4
        else:
            raise ValueError("constant tag %d" % tag)
        i += 1
    pos += 6
    interfaces, = struct.unpack_from(">H", data, pos)
    pos += 2 + 2 * interfaces
    total = 0
    for kind in ("fields", "methods"):
        members, = struct.unpack_from(">H", data, pos)
        pos += 2
        for _ in range(members):
            attributes, = struct.unpack_from(">H", data, pos + 6)
            pos += 8
            for _ in range(attributes):
                name, length = struct.unpack_from(">HI", data, pos)
                if kind == "methods" and utf8.get(name) == b"Code":
                    total += struct.unpack_from(">I", data, pos + 10)[0]
                pos += 6 + length
    return total


def code_section_bytes(image_map):
    """Size of the compiled code section named in the image builder's map."""
    with open(image_map) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[2] == "code":
                return int(parts[1], 16)
    raise ValueError("no code section in " + image_map)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--vm", required=True, help="the in-VM test executable (zelk_vmtests)")
    p.add_argument("--c", required=True, help="the C twins (kernels_c)")
    p.add_argument("--jar", required=True, help="the kernels suite (kernels.jar)")
    p.add_argument("--plugin", help="the instruction-counting qemu plugin")
    p.add_argument("--check", action="store_true", help="compare checksums only")
    p.add_argument("--runs", type=int, default=5, help="timed runs per side and kernel")
    p.add_argument("--kernels", default=",".join(NAMES), help="comma-separated kernel names")
    p.add_argument("--image-map", help="the library image's classimage.map")
    p.add_argument("--classes", help="the library's classes.jar")
    args = p.parse_args()
    work = tempfile.mkdtemp(prefix="kernels-")
    try:
        runner = Runner(args, work)
        if args.check:
            return check(runner)
        if not args.plugin:
            p.error("--plugin is needed to count instructions")
        names = [k for k in args.kernels.split(",") if k]
        unknown = [k for k in names if k not in REPEATS]
        if unknown:
            p.error("unknown kernels: " + ", ".join(unknown))
        measure(runner, names, args.runs)
        if args.image_map and args.classes:
            code = code_section_bytes(args.image_map)
            bytecode = bytecode_bytes(args.classes)
            print("library: %d bytes of compiled code for %d bytes of bytecode (%.2f per bytecode byte)"
                  % (code, bytecode, code / float(bytecode)))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
