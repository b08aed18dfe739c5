#!/usr/bin/env python3
"""WormGame of the WTK's Games suite in guest instructions, headless and on an X11 screen.

  worm_bench.py --exe zelk --suites DIR --plugin libzelk_insn_count.so [--play 10] [--runs 3]
                [--screens headless,x11]
      installs Games.jad from DIR into a fresh data root with the real executable, then runs
      MIDlet 2 (WormGame) under qemu-arm with the counting plugin of bench/kernels, on each
      screen asked for (x11: a private Xvfb at 24 bits that the script starts and stops):
        - its first six seconds from launch with no input (start-up, the game's first screen,
          its first frames and the close);
        - a second of play with no input: a run --play seconds longer, the difference over
          --play;
        - a second of play with input: after the first six seconds the Start soft key, then a
          turn every 0.7 s (down, left, up, right in turn) for --play seconds, against the
          same run with half as many turns, the difference over the seconds between them.
      The runtime runs on the real clock, so the figures move a little from run to run: each
      is the median of --runs. With both screens, the X11 figures are also given as times the
      headless ones.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_MS = 6000
TURN_MS = 700
TURNS = ("down", "left", "up", "right")


class Xvfb:
    """A private Xvfb on a display number it picks itself, stopped by stop()."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                                     pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip().isdigit():
            self.stop()
            sys.exit("Xvfb did not start")
        self.display = ":" + number.strip().decode()

    def stop(self):
        """Ends the server."""
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()


def run_zelk(args, root, work, zelk_args, screen, script=None, plugin=None):
    """One run of the executable under qemu-arm: (output, guest instructions or None)."""
    count_file = os.path.join(work, "count.txt")
    cmd = ["qemu-arm"]
    if plugin:
        cmd += ["-plugin", "%s,out=%s" % (plugin, count_file)]
    cmd += [args.exe] + zelk_args
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(work, "home"), ZELK_AUDIO_SINK="null")
    env.pop("ZELK_INPUT_SCRIPT", None)
    env.pop("DISPLAY", None)
    if screen == "headless":
        env["ZELK_SCREEN"] = "headless"
    else:
        env["ZELK_SCREEN"] = "x11"
        env["DISPLAY"] = screen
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


def install_fresh(args, work, stem):
    """Installs stem.jad (and its JAR) from args.suites into a new data root under work, as
    storage number 0, with the real executable; the root's path. Exits when it did not."""
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "suites"))
    os.makedirs(os.path.join(work, "home"))
    for name in (stem + ".jad", stem + ".jar"):
        shutil.copy(os.path.join(args.suites, name), os.path.join(root, "suites", name))
    out, _ = run_zelk(args, root, work, ["-install", "file:///suites/%s.jad" % stem, "-force"], "headless")
    if "storage number 0" not in out:
        sys.exit("%s was not installed as storage number 0:\n%s" % (stem, out[-1000:]))
    return root


def played(args, root, work, screen, script):
    """Guest instructions of WormGame launched, driven by the script (which closes it)."""
    _, insns = run_zelk(args, root, work, ["-run", "0", "-midletNum", "2"], screen, script, args.plugin)
    return insns


def idle_script(ms):
    """Left alone for ms, then closed."""
    return "sleep %d\nclose\n" % ms


def turning_script(turns):
    """The first six seconds, Start, then a turn every 0.7 s, then closed."""
    lines = ["sleep %d" % FIRST_MS, "key f1"]
    for i in range(turns):
        lines += ["sleep %d" % TURN_MS, "key %s" % TURNS[i % len(TURNS)]]
    return "\n".join(lines + ["close", ""])


def measure(args, root, work, screen):
    """{figure: (median, runs)} for one screen."""
    turns = max(2, args.play * 1000 // TURN_MS)
    half = turns // 2
    first, longer, short_play, long_play = [], [], [], []
    for _ in range(args.runs):
        first.append(played(args, root, work, screen, idle_script(FIRST_MS)))
        longer.append(played(args, root, work, screen, idle_script(FIRST_MS + args.play * 1000)))
        short_play.append(played(args, root, work, screen, turning_script(half)))
        long_play.append(played(args, root, work, screen, turning_script(turns)))
    play_s = args.play
    turning_s = (turns - half) * TURN_MS / 1000.0
    idle = [(b - a) / float(play_s) for a, b in zip(first, longer)]
    active = [(b - a) / turning_s for a, b in zip(short_play, long_play)]
    return {"first": (statistics.median(first), first),
            "idle": (statistics.median(idle), idle),
            "play": (statistics.median(active), active)}


LABELS = (("first", "first six seconds from launch"),
          ("idle", "a second of play, no input"),
          ("play", "a second of play with input"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--suites", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--play", type=int, default=10, help="seconds of play measured after the first six")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--screens", default="headless,x11", help="headless, x11 or both, comma-separated")
    args = p.parse_args()
    args.exe, args.plugin = os.path.abspath(args.exe), os.path.abspath(args.plugin)
    screens = [s for s in args.screens.split(",") if s]
    for s in screens:
        if s not in ("headless", "x11"):
            sys.exit("unknown screen %s" % s)
    if "x11" in screens and not shutil.which("Xvfb"):
        sys.exit("Xvfb is not installed (scripts/setup.sh installs it)")
    results = {}
    with tempfile.TemporaryDirectory() as work:
        root = install_fresh(args, work, "Games")
        for screen in screens:
            if screen == "x11":
                server = Xvfb()
                try:
                    results[screen] = measure(args, root, work, server.display)
                finally:
                    server.stop()
            else:
                results[screen] = measure(args, root, work, "headless")
    print("WormGame (guest instructions, median of %d runs; play: %d s more)" % (args.runs, args.play))
    for screen in screens:
        print("  %s" % screen)
        for key, label in LABELS:
            median, runs = results[screen][key]
            print("    %-32s %14.0f   (runs: %s)" % (label, median, ", ".join("%.2f M" % (v / 1e6) for v in runs)))
    if len(screens) == 2:
        print("  x11 / headless")
        for key, label in LABELS:
            print("    %-32s %14.2f" % (label, results["x11"][key][0] / results["headless"][key][0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
