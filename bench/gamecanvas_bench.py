#!/usr/bin/env python3
"""A GameCanvas game as MIDP 2.0 games are written, against the same frames on a plain Canvas,
headless and on the X11 screen of a private Xvfb, and what a player sees in the X window.

  gamecanvas_bench.py --exe zelk --jar gamebench.jar --blit canvas_blit_bench --watch x11_watch
                      --plugin libzelk_insn_count.so [--seconds 4] [--runs 3]
                      [--screens headless,x11]
      installs the suite of bench/gamesuite into a fresh data root with the real executable and
      runs its MIDlets under qemu-arm with the counting plugin of bench/kernels:
        - BoxGame and BoxGame50: a full-screen GameCanvas that fills a 60x60 box in a new colour
          and calls flushGraphics() every 40 ms (25 frames a second) or 20 ms (50);
        - BoxCanvas and BoxCanvas50: the same frames on a plain Canvas (repaint of the box,
          serviceRepaints, a paint that fills it);
        - ScreenGame and ScreenDraw: a GameCanvas that fills the whole screen each frame, with
          and without its flush: their difference a frame is what the flush costs beyond the
          game's own drawing, given as times a memcpy of the screen's 153,600 bytes (counted by
          canvas_blit_bench in the same way);
      each on each screen asked for: guest instructions a second and a frame, as a run of the
      first --seconds plus --seconds more minus a run of the first --seconds, over the frames
      the MIDlet says it made in between (median of --runs).
      Under Xvfb, without the counting plugin: the distinct pictures a second the X window shows
      while BoxGame and BoxGame50 run, and the time from a key press to the first changed pixel
      of the window while KeyCanvas (whose key handler repaints the screen) runs, median of 40
      presses (bench/x11_watch.cpp).
The runtime runs on the real clock, so the counts move a little from run to run.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests"))
import guest_count  # noqa: E402
import worm_bench  # noqa: E402
import zelk_runs  # noqa: E402

MIDLETS = ("BoxGame", "BoxGame50", "BoxCanvas", "BoxCanvas50", "ScreenGame", "ScreenDraw", "KeyCanvas")
START_MS = 4000  # the launch and the first frames, the same in both runs of a pair


def install(args, work):
    """Lays the suite down as gamebench.jad in a new data root and installs it; the root."""
    root = os.path.join(work, "root")
    os.makedirs(os.path.join(work, "home"))
    attributes = zelk_runs.suite_attributes(
        "Game Bench", ["%s, , zelk.gamebench.%s" % (m, m) for m in MIDLETS])
    zelk_runs.lay_down_suite(os.path.join(root, "suites"), args.jar, "gamebench", attributes)
    out, _ = worm_bench.run_zelk(args, root, work, ["-install", "file:///suites/gamebench.jad", "-force"], "headless")
    if "storage number 0" not in out:
        sys.exit("the game suite was not installed as storage number 0:\n%s" % out[-1000:])
    return root


def counted(args, root, work, screen, midlet, ms):
    """(guest instructions, frames made) of a run of the MIDlet left alone for ms, then closed."""
    script = "sleep %d\nclose\n" % ms
    out, insns = worm_bench.run_zelk(args, root, work, ["-run", "0", "-midletNum", str(MIDLETS.index(midlet) + 1)],
                                     screen, script, args.plugin)
    m = re.search(r"frames (\d+) zelk", out)
    if not m:
        sys.exit("%s printed no frame count:\n%s" % (midlet, out[-1000:]))
    return insns, int(m.group(1))


def per_second(args, root, work, screen, midlet):
    """{"second": instructions a second, "frame": instructions a frame, "fps": frames a second},
    medians over the runs."""
    seconds, frames, rates = [], [], []
    for _ in range(args.runs):
        short, short_frames = counted(args, root, work, screen, midlet, START_MS)
        long, long_frames = counted(args, root, work, screen, midlet, START_MS + args.seconds * 1000)
        made = max(1, long_frames - short_frames)
        seconds.append((long - short) / float(args.seconds))
        frames.append((long - short) / float(made))
        rates.append(made / float(args.seconds))
    return {"second": statistics.median(seconds), "frame": statistics.median(frames), "fps": statistics.median(rates)}


def memcpy_insns(args, work):
    """Guest instructions of a memcpy of the screen's 153,600 bytes."""
    env = dict(os.environ, ZELK_DATA_ROOT=os.path.join(work, "blit-root"))
    os.makedirs(env["ZELK_DATA_ROOT"], exist_ok=True)
    return guest_count.per_unit(lambda n: [args.blit, "memcpy", n], 20, work, args.plugin, env)


def watched(args, root, work, display, midlet, watch_args, settle_s):
    """What x11_watch prints while the MIDlet runs on the display (not counted)."""
    env = dict(os.environ, ZELK_DATA_ROOT=root, HOME=os.path.join(work, "home"), ZELK_AUDIO_SINK="null",
               ZELK_SCREEN="x11", DISPLAY=display)
    env.pop("ZELK_INPUT_SCRIPT", None)
    run = subprocess.Popen(["qemu-arm", args.exe, "-run", "0", "-midletNum", str(MIDLETS.index(midlet) + 1)],
                           env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle_s)
        p = subprocess.run([args.watch] + watch_args, env=dict(os.environ, DISPLAY=display), timeout=600,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if p.returncode != 0:
            sys.exit("x11_watch %s failed:\n%s" % (" ".join(watch_args), p.stdout[-1000:]))
        return p.stdout
    finally:
        run.kill()
        run.wait()


def last_figure(out, pattern):
    """The number after the pattern in x11_watch's output."""
    m = re.search(pattern + r"\s*([0-9.]+)", out)
    if not m:
        sys.exit("x11_watch said:\n%s" % out)
    return float(m.group(1))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--jar", required=True)
    p.add_argument("--blit", required=True)
    p.add_argument("--watch", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--seconds", type=int, default=4)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--screens", default="headless,x11")
    args = p.parse_args()
    for name in ("exe", "jar", "blit", "watch", "plugin"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    screens = [s for s in args.screens.split(",") if s]
    if "x11" in screens and not shutil.which("Xvfb"):
        sys.exit("Xvfb is not installed (scripts/setup.sh installs it)")
    counts, seen = {}, {}
    with tempfile.TemporaryDirectory() as work:
        root = install(args, work)
        copy = memcpy_insns(args, work)
        for screen in screens:
            server = worm_bench.Xvfb() if screen == "x11" else None
            try:
                where = server.display if server else "headless"
                counts[screen] = {m: per_second(args, root, work, where, m) for m in MIDLETS if m != "KeyCanvas"}
                if server:
                    for m in ("BoxGame", "BoxGame50"):
                        seen[m] = last_figure(watched(args, root, work, where, m, ["frames", "5"], 8),
                                              "distinct frames a second:")
                    out = watched(args, root, work, where, "KeyCanvas", ["keys", "40"], 8)
                    seen["keys"] = last_figure(out, "key to pixel median:")
            finally:
                if server:
                    server.stop()
    print("GameCanvas game (guest instructions, median of %d runs of %d s more)" % (args.runs, args.seconds))
    print("  memcpy of the screen's 153,600 bytes: %.0f" % copy)
    for screen in screens:
        c = counts[screen]
        print("  %s" % screen)
        for m in MIDLETS[:-1]:
            print("    %-12s %8.2f M a second %10.0f a frame  (%.1f frames a second)" % (
                m, c[m]["second"] / 1e6, c[m]["frame"], c[m]["fps"]))
        for game, canvas in (("BoxGame", "BoxCanvas"), ("BoxGame50", "BoxCanvas50")):
            print("    %s / %s a second: %.2f" % (game, canvas, c[game]["second"] / c[canvas]["second"]))
        flush = c["ScreenGame"]["frame"] - c["ScreenDraw"]["frame"]
        print("    whole-screen flush beyond the drawing: %.0f a frame, %.2f times memcpy" % (flush, flush / copy))
    if "headless" in counts and "x11" in counts:
        for m in ("BoxGame", "BoxGame50"):
            print("  %s x11 / headless a second: %.2f" % (m, counts["x11"][m]["second"] / counts["headless"][m]["second"]))
    if seen:
        print("  X window: BoxGame %.1f, BoxGame50 %.1f distinct frames a second; key to pixel median %.1f ms" % (
            seen["BoxGame"], seen["BoxGame50"], seen["keys"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
