#!/usr/bin/env python3
"""WormGame of the WTK's Games suite played headless with no input, in guest instructions.

  worm_bench.py --exe zelk --suites DIR --plugin libzelk_insn_count.so [--play 10] [--runs 3]
      installs Games.jad from DIR into a fresh data root with the real executable, then runs
      MIDlet 2 (WormGame) on the headless screen from an input script that only waits and
      closes the window, under qemu-arm with the counting plugin of bench/kernels: the guest
      instructions of the first six seconds from launch (start-up, the game's first screen,
      its first frames and the close), and of a run six seconds plus --play seconds long, whose
      difference over --play is the instructions a second of play. The runtime runs on the
      real clock, so the figures move a little from run to run: each is the median of --runs.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

FIRST_MS = 6000


def run_zelk(args, root, work, zelk_args, script=None, plugin=None):
    """One run of the executable under qemu-arm: (output, guest instructions or None)."""
    count_file = os.path.join(work, "count.txt")
    cmd = ["qemu-arm"]
    if plugin:
        cmd += ["-plugin", "%s,out=%s" % (plugin, count_file)]
    cmd += [args.exe] + zelk_args
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(work, "home"), ZELK_SCREEN="headless",
               ZELK_AUDIO_SINK="null")
    env.pop("ZELK_INPUT_SCRIPT", None)
    if script is not None:
        path = os.path.join(work, "input.txt")
        with open(path, "w") as f:
            f.write(script)
        env["ZELK_INPUT_SCRIPT"] = path
    p = subprocess.run(cmd, env=env, cwd=work, timeout=1800, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True, errors="replace")
    if p.returncode != 0:
        sys.exit("zelk %s failed (%d):\n%s" % (" ".join(zelk_args), p.returncode, p.stdout[-2000:]))
    insns = None
    if plugin:
        with open(count_file) as f:
            insns = int(f.read().strip())
    return p.stdout, insns


def played(args, root, work, ms):
    """Guest instructions of WormGame launched, left alone for ms and closed."""
    script = "sleep %d\nclose\n" % ms
    _, insns = run_zelk(args, root, work, ["-run", "0", "-midletNum", "2"], script, args.plugin)
    return insns


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--suites", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--play", type=int, default=10, help="seconds of play measured after the first six")
    p.add_argument("--runs", type=int, default=3)
    args = p.parse_args()
    args.exe, args.plugin = os.path.abspath(args.exe), os.path.abspath(args.plugin)
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        os.makedirs(os.path.join(root, "suites"))
        os.makedirs(os.path.join(work, "home"))
        for name in ("Games.jad", "Games.jar"):
            shutil.copy(os.path.join(args.suites, name), os.path.join(root, "suites", name))
        out, _ = run_zelk(args, root, work, ["-install", "file:///suites/Games.jad", "-force"])
        if "storage number 0" not in out:
            sys.exit("Games was not installed as storage number 0:\n" + out[-1000:])
        first, longer = [], []
        for _ in range(args.runs):
            first.append(played(args, root, work, FIRST_MS))
            longer.append(played(args, root, work, FIRST_MS + args.play * 1000))
    first_m = statistics.median(first)
    per_second = statistics.median([(b - a) / float(args.play) for a, b in zip(first, longer)])
    print("WormGame, headless, no input (guest instructions, median of %d runs)" % args.runs)
    print("  first six seconds from launch: %14.0f   (runs: %s)" % (first_m, ", ".join("%.1f M" % (v / 1e6) for v in first)))
    print("  a second of play:              %14.0f   (runs of %d s more: %s)" %
          (per_second, args.play, ", ".join("%.1f M" % ((b - a) / 1e6) for a, b in zip(first, longer))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
