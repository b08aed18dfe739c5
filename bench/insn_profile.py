#!/usr/bin/env python3
"""Guest instructions per function of a statically linked ARM program under qemu-arm.

  insn_profile.py --plugin libzelk_insn_profile.so [--top N] [--minus-run ARGS] [--scale K]
                  [--window FROM-TO] -- PROGRAM ARGS...
      runs PROGRAM under the profiling plugin of bench/kernels and gives each counted block to
      the function whose symbol (from nm) starts at or below it. Two figures a function: its
      own instructions, and those with the library helpers it called (soft-float arithmetic
      and conversions, 64-bit division, memcpy/memset, the float maths of libm) charged to it.
      With --minus-run "ARGS", a second run with those arguments is subtracted function by
      function (e.g. six frames minus two), and --scale divides every figure (e.g. by four
      frames), so the figures are those of one frame. With --window, only what ran between
      those milliseconds of the real clock after the start is counted.
"""
import argparse
import bisect
import os
import re
import shlex
import subprocess
import sys
import tempfile

# Leaf routines of the C and compiler libraries whose cost belongs to the caller.
HELPER = re.compile(r"^(__aeabi_\w+|__\w*(sf|df|di|si)\d?\w*|\.divsi3\w*|\.udivsi3\w*|__ieee754_\w+|"
                    r"mem(cpy|set|move|cmp)|(sqrt|floor|ceil|pow|exp|fmod|sin|cos|acos|atan2|fmax|fmin|fabs)f?(32)?)$")


def symbols(program):
    """Sorted function starts, their demangled names and the helper address ranges."""
    out = subprocess.run(["nm", "-n", "-S", "-C", "--defined-only", program], stdout=subprocess.PIPE,
                         text=True, check=True).stdout
    starts, names, helpers = [], [], []
    unsized = []  # helpers written in assembly without a size: they run to the next symbol
    for line in out.splitlines():
        parts = line.split(" ", 3)
        if len(parts) == 3:  # no size
            parts = [parts[0], "0", parts[1], parts[2]]
        if len(parts) < 4:
            continue
        addr, size, kind, name = int(parts[0], 16), int(parts[1], 16), parts[2], parts[3]
        # $a, $t and $d mark ARM code, Thumb code and data inside functions: not functions.
        if kind not in "tTwW" or name.startswith("$"):
            continue
        starts.append(addr)
        names.append(name)
        if HELPER.match(name):
            if size == 0:
                unsized.append(addr)
            else:
                helpers.append((addr, addr + size))
    for a in unsized:
        i = bisect.bisect_right(starts, a)
        helpers.append((a, starts[i] if i < len(starts) else a + 4))
    return starts, names, helpers


def profile(plugin, program, args, syms, window=None, env=None):
    """Own and helper-inclusive instructions per function name for one run of program (only
    those of the window "FROM-TO", in ms since the start, when given; env: the run's
    environment, else this process's)."""
    starts, names, helpers = syms
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "profile.txt")
        hfile = os.path.join(work, "helpers.txt")
        with open(hfile, "w") as f:
            for a, b in helpers:
                f.write("%x %x\n" % (a, b))
        options = "%s,out=%s,helpers=%s" % (plugin, out, hfile) + (",window=%s" % window if window else "")
        p = subprocess.run(["qemu-arm", "-plugin", options, program] + args, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, timeout=3600, env=env)
        if p.returncode != 0:
            sys.exit("%s failed:\n%s" % (program, p.stdout[-2000:]))
        own, incl = {}, {}
        with open(out) as f:
            for line in f:
                addr, n, charged = line.split()[:3]
                i = bisect.bisect_right(starts, int(addr, 16)) - 1
                name = names[i] if i >= 0 else "?"
                own[name] = own.get(name, 0) + int(n)
                incl[name] = incl.get(name, 0) + int(n) + int(charged)
        return own, incl


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--plugin", required=True)
    p.add_argument("--top", type=int, default=40)
    p.add_argument("--minus-run", default=None)
    p.add_argument("--scale", type=float, default=1.0, help="divide every figure by this")
    p.add_argument("--window", default=None, help="FROM-TO: count only those ms of the real clock")
    p.add_argument("command", nargs=argparse.REMAINDER)
    a = p.parse_args()
    cmd = a.command[1:] if a.command and a.command[0] == "--" else a.command
    if not cmd:
        sys.exit("no program given")
    syms = symbols(cmd[0])
    own, incl = profile(a.plugin, cmd[0], cmd[1:], syms, a.window)
    if a.minus_run is not None:
        bown, bincl = profile(a.plugin, cmd[0], shlex.split(a.minus_run), syms, a.window)
        for k, v in bown.items():
            own[k] = own.get(k, 0) - v
        for k, v in bincl.items():
            incl[k] = incl.get(k, 0) - v
    total = sum(own.values())
    print("%14s %14s %6s  %s" % ("own", "with helpers", "share", "function"))
    for name, n in sorted(incl.items(), key=lambda kv: -kv[1])[:a.top]:
        print("%14.0f %14.0f %5.1f%%  %s" % (own.get(name, 0) / a.scale, n / a.scale,
                                              100.0 * n / total if total else 0, name[:140]))
    print("%14.0f %14s %6s  total" % (total / a.scale, "", ""))


if __name__ == "__main__":
    main()
