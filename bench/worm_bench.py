#!/usr/bin/env python3
"""WormGame of the WTK's Games suite in guest instructions, headless and on an X11 screen.

  worm_bench.py --exe zelk --suites DIR --plugin libzelk_insn_count.so [--play 11] [--runs 7]
                [--screens headless,x11]
      installs Games.jad from DIR into a fresh data root with the real executable, then runs
      MIDlet 2 (WormGame) under qemu-arm with the counting plugin of bench/kernels, on each
      screen asked for (x11: a private Xvfb at 24 bits that the script starts and stops):
        - its first six seconds from launch with no input: all of a run that closes then
          (start-up, the game's first screen, its first frames and the close);
        - a second of play with no input: in a run left alone --play seconds longer, the
          instructions between the end of the first six seconds and --play seconds later, over
          --play;
        - a second of play with input: after the first six seconds the Start soft key, then a
          turn every 0.7 s (down, left, up, right in turn); the instructions of whole rounds of
          four turns (2.8 s each, as many as fit in --play seconds) from the second turn on,
          over their seconds.
      The last two are taken inside one run from the plugin's running total, sampled every
      100 ms of the real clock, so the start-up and the close, which move by a few million
      instructions from run to run (more under X11, whose number of refreshes depends on
      timing), do not enter them; every thread counts, the X11 screen's event thread too.
      The game places its food from the clock's milliseconds (at launch and at Start), and it
      redraws the food every frame, so each frame hands over the box from the worm to the food
      and the screens copy (X11: also compare with what it shows) every row of it: a run's
      play figure moves with where the food fell, by up to a third from run to run, and two
      runs never hold the same game. Each run therefore has both screens launched at the same
      moment (their food about on the same row, its column still differing), --runs of them,
      and each figure is given per run, as the median and as the mean (the mean estimates the
      cost over food places); with both screens, the X11 figures are also given as times the
      headless ones (of the medians, of the means, and the median of the runs' own ratios).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

FIRST_MS = 6000
TURN_MS = 700
ROUND_MS = 4 * TURN_MS  # down, left, up, right: the worm is back on its course
SAMPLE_MS = 100
TURNS = ("down", "left", "up", "right")


class Xvfb:
    """A private Xvfb on a display number it picks itself, stopped by stop(). It does not reset
    when its last client leaves: a run that connects while it resets loses its connection."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                                      "-noreset"],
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
    out, insns, _ = run_zelk_sampled(args, root, work, zelk_args, screen, script, plugin, sampled=False)
    return out, insns


def run_zelk_sampled(args, root, work, zelk_args, screen, script=None, plugin=None, sampled=True):
    """One run of the executable under qemu-arm: (output, guest instructions or None, samples),
    the samples being the plugin's running totals as (ms of the real clock since it loaded,
    instructions so far), taken every SAMPLE_MS when sampled (else, and without a plugin, none)."""
    count_file = os.path.join(work, "count.txt")
    samples_file = os.path.join(work, "samples.txt")
    cmd = ["qemu-arm"]
    if plugin:
        sampling = ",samples=%s,every=%d" % (samples_file, SAMPLE_MS) if sampled else ""
        cmd += ["-plugin", "%s,out=%s%s" % (plugin, count_file, sampling)]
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
    insns, samples = None, []
    if plugin:
        with open(count_file) as f:
            insns = int(f.read().strip())
    if plugin and sampled:
        with open(samples_file) as f:
            samples = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    return p.stdout, insns, samples


def count_at(samples, ms):
    """The running total at ms of the plugin's clock, between the two samples around it."""
    for (t0, c0), (t1, c1) in zip(samples, samples[1:]):
        if t0 <= ms <= t1:
            return c0 + (c1 - c0) * (ms - t0) / float(max(t1 - t0, 1))
    sys.exit("no samples around %d ms (the run lasted %d ms)" % (ms, samples[-1][0] if samples else 0))


def rate(samples, start_ms, end_ms):
    """Guest instructions a second between two moments of one run."""
    return (count_at(samples, end_ms) - count_at(samples, start_ms)) * 1000.0 / (end_ms - start_ms)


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
    """WormGame launched, driven by the script (which closes it): (guest instructions, samples)."""
    _, insns, samples = run_zelk_sampled(args, root, work, ["-run", "0", "-midletNum", "2"], screen, script,
                                         args.plugin)
    return insns, samples


def idle_script(ms):
    """Left alone for ms, then closed."""
    return "sleep %d\nclose\n" % ms


def turning_script(turns):
    """The first six seconds, Start, then a turn every 0.7 s, then closed."""
    lines = ["sleep %d" % FIRST_MS, "key f1"]
    for i in range(turns):
        lines += ["sleep %d" % TURN_MS, "key %s" % TURNS[i % len(TURNS)]]
    return "\n".join(lines + ["close", ""])


def play_window(args):
    """(first ms, last ms, turns of the script): whole rounds of turns from the second turn on,
    as many as fit in --play seconds, and two turns after them before the close."""
    rounds = max(1, args.play * 1000 // ROUND_MS)
    start = FIRST_MS + 2 * TURN_MS
    end = start + rounds * ROUND_MS
    return start, end, 2 + rounds * 4 + 2


def measure(args, roots, works, screens):
    """{screen: {figure: runs}}: each run has every screen launched at the same moment."""
    start, end, turns = play_window(args)
    idle_end = FIRST_MS + args.play * 1000
    runs = dict((screen, {"first": [], "idle": [], "play": []}) for screen in screens)
    failures = []

    def one(screen, script, take):
        """One run on one screen, its figure added to runs (a failure to failures)."""
        try:
            insns, samples = played(args, roots[screen], works[screen], screens[screen], script)
            if take == "first":
                runs[screen][take].append(insns)
            elif take == "idle":
                runs[screen][take].append(rate(samples, FIRST_MS, idle_end))
            else:
                runs[screen][take].append(rate(samples, start, end))
        except SystemExit as e:
            failures.append("%s: %s" % (screen, e))

    for _ in range(args.runs):
        for script, take in ((idle_script(FIRST_MS), "first"), (idle_script(idle_end + 1000), "idle"),
                             (turning_script(turns), "play")):
            threads = [threading.Thread(target=one, args=(screen, script, take)) for screen in screens]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            if failures:
                sys.exit("\n".join(failures))
    return runs


LABELS = (("first", "first six seconds from launch"),
          ("idle", "a second of play, no input"),
          ("play", "a second of play with input"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--suites", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--play", type=int, default=11, help="seconds of play measured after the first six")
    p.add_argument("--runs", type=int, default=7)
    p.add_argument("--screens", default="headless,x11", help="headless, x11 or both, comma-separated")
    args = p.parse_args()
    args.exe, args.plugin = os.path.abspath(args.exe), os.path.abspath(args.plugin)
    names = [s for s in args.screens.split(",") if s]
    for s in names:
        if s not in ("headless", "x11"):
            sys.exit("unknown screen %s" % s)
    if "x11" in names and not shutil.which("Xvfb"):
        sys.exit("Xvfb is not installed (scripts/setup.sh installs it)")
    start, end, _ = play_window(args)
    with tempfile.TemporaryDirectory() as work:
        root = install_fresh(args, work, "Games")
        # One data root and work folder a screen: runs at the same moment may not share them.
        roots, works = {}, {}
        for s in names:
            works[s] = os.path.join(work, s)
            os.makedirs(os.path.join(works[s], "home"))
            roots[s] = os.path.join(works[s], "root")
            shutil.copytree(root, roots[s])
        server = Xvfb() if "x11" in names else None
        try:
            screens = dict((s, server.display if s == "x11" else "headless") for s in names)
            results = measure(args, roots, works, screens)
        finally:
            if server:
                server.stop()
    print("WormGame (guest instructions, %d runs, each with %s launched at once; no input: %d s "
          "after the first six; with input: %.1f s of turns from %.1f s)" %
          (args.runs, " and ".join(names), args.play, (end - start) / 1000.0, start / 1000.0))
    for screen in names:
        print("  %s" % screen)
        for key, label in LABELS:
            runs = results[screen][key]
            print("    %-32s median %6.2f M  mean %6.2f M   (runs: %s)" %
                  (label, statistics.median(runs) / 1e6, statistics.mean(runs) / 1e6,
                   ", ".join("%.2f" % (v / 1e6) for v in runs)))
    if len(names) == 2:
        print("  x11 / headless")
        for key, label in LABELS:
            x, h = results["x11"][key], results["headless"][key]
            if min(h) <= 0:
                print("    %-32s (headless figure not above 0)" % label)
                continue
            own = [a / b for a, b in zip(x, h)]
            print("    %-32s of medians %5.2f  of means %5.2f  runs' own: median %5.2f (%s)" %
                  (label, statistics.median(x) / statistics.median(h), statistics.mean(x) / statistics.mean(h),
                   statistics.median(own), ", ".join("%.2f" % r for r in own)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
