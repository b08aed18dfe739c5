"""Input scripts as a test or a user writes them, with the real executable, headless, on the
WTK's FPDemo (its Calculator: Calc on the left soft key, Exit on the right; Calc without
arguments shows the alert "Error" whose left key is Back).
- A key sent at once after wait-window or wait-text reaches the screen: runs of three screens
  each (Calculator, the alert, the Calculator again), the key right after each wait, with no
  sleep anywhere; every run ends on its last key (Exit), in order, with status 0.
- A script whose first step is close ends the run in order: the MIDlet's destroy runs and
  the status is 0.
- A step that cannot be read (an unknown command, an unknown key, a bad time, a NUL inside the
  line) ends the run in order with status 3 and a message naming the step: a MIDlet made meanwhile is destroyed,
  and no end is forced (not the grace of a stuck end, not the VM loop's).
- A script path that is a folder is an error (status 3, "it is a folder"), not an empty script.
- With no display and no screen setting the run says on stderr that it is headless and how
  such a run is driven.
- A key pressed in the manager that launches the Calculator, held (its repeat comes once the
  Calculator shows) and released there, does nothing to the Calculator: the left soft key's
  repeat and release belong to the manager's screen.
Usage: input_script_test.py EMULATOR ZELK WORK WTK_FOLDER"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

CALCULATOR = "calculator.CalculatorMIDlet"
DESTROYED = "ams: destroyed " + CALCULATOR
# The end a stuck run would need: it must never be what ends these runs.
GRACE_END = "the run did not end after the close"
# Runs of the three-screen script; each run sends three keys at once after a wait.
RACE_RUNS = 12


def check_early_end(c, label, result):
    """An end asked for while the run starts is in order: a MIDlet that was made ends through
    its destroy, and no end is forced (neither the script's grace nor the VM loop's)."""
    out = result[1]
    if "ams: register " + CALCULATOR in out:
        c.that(DESTROYED in out, "%s: the MIDlet made meanwhile is destroyed" % label)
    for forced in (GRACE_END, "did not end within"):
        c.that(forced not in out, "%s: no forced end (%r)" % (label, forced))


def check_run(c, label, result, status, needles=(), absent=()):
    """The run's status, lines in order, and lines it must not hold."""
    got, out = result
    c.that(got == status, "%s: status %s (expected %s)" % (label, got, status))
    missing = zelk_runs.in_order(out, list(needles))
    c.that(missing is None, "%s: shows the expected lines in order (missing %r)" % (label, missing))
    for a in absent:
        c.that(a not in out, "%s: does not show %r" % (label, a))


def main():
    """Installs FPDemo, then each run; 0 when every check held."""
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    for name in ("FPDemo.jad", "FPDemo.jar"):
        shutil.copy(os.path.join(wtk, name), z.suites)
    c = screen_shots.Checks()
    status, _ = z.install("file:///suites/FPDemo.jad")
    c.that(status == 0, "FPDemo installs")
    run = ["-Dcom.zelk.ams.trace=1", "-run", "0"]

    # Keys at once after each wait, over three screens; a lost key leaves the run waiting for
    # its Exit, so it is killed at the time-out instead of ending.
    screens = ["wait-window FP Calculator", "key f1", "wait-text 60000 alert No First Argument", "key f1",
               "wait-window FP Calculator", "key f2"]
    for i in range(RACE_RUNS):
        label = "keys after waits, run %d" % (i + 1)
        result = z.run(run, script=screens, timeout=180, label=label)
        check_run(c, label, result, 0, ["ams: foreground " + CALCULATOR, DESTROYED], ["input script"])
        if result[0] != 0:
            break  # one lost key shows the race; the others would only wait as long

    # Close as the first step.
    result = z.run(run, script=["close"], timeout=180, label="close first")
    check_run(c, "close first", result, 0, [], ["input script"])
    check_early_end(c, "close first", result)

    # Steps that cannot be read: the message names the step, the end is in order.
    for step, why in (("bogus-step 1", "unknown command: bogus-step 1"), ("key nosuchkey", "unknown key: key nosuchkey"),
                      ("sleep soon", "bad time: sleep soon"),
                      ("sleep 1\x0000", "NUL character in the line at column 8: sleep 1?00")):
        label = "unreadable step %r" % step
        result = z.run(run, script=["wait-window FP Calculator", step, "key f2"], timeout=180, label=label)
        check_run(c, label, result, 3, ["input script: " + why + "\n", "input script: the run ends"])
        check_early_end(c, label, result)

    # A folder named as the script.
    folder = os.path.join(z.work, "a-folder")
    os.makedirs(folder)
    result = z.run(run, env={"ZELK_INPUT_SCRIPT": folder}, timeout=180, label="folder as script")
    check_run(c, "folder as script", result, 3,
              ["input script: cannot read %s: it is a folder\n" % folder, "input script: the run ends"])
    check_early_end(c, "folder as script", result)

    # F1 held in the manager: its press launches the Calculator, a repeat of it and its release
    # come once the Calculator's screen takes input. Neither may run Calc: the Calc that
    # follows (with a first argument typed) must be the first, showing "No Second Argument".
    said = os.path.join(z.work, "held.txt")
    result = z.run(["-Dcom.zelk.ams.trace=1"], timeout=300, label="held launch key",
                   script=["wait-window Applications", "key f1 down", "wait-window FP Calculator", "key f1 down",
                           "key f1 up", "char 7", "key f1", "wait-text 60000 alert No Second Argument",
                           "describe " + said, "key f1", "wait-window FP Calculator", "key f2",
                           "wait-window Applications", "close"])
    check_run(c, "held launch key", result, 0, ["ams: foreground " + CALCULATOR, DESTROYED], ["input script"])
    shown = open(said).read() if os.path.exists(said) else ""
    print("-- describe:\n" + shown)
    c.that("No First Argument" not in shown, "held launch key: the held key ran nothing in the Calculator")
    # No display and no screen setting: the run is headless and says so once its first screen
    # shows, with how such a run is driven (it would wait for keys for good: it is killed).
    quiet = z.start(run, env={"ZELK_SCREEN": "", "DISPLAY": ""})
    note = "screen: no display opened (DISPLAY is not set): the run is headless"
    c.that(quiet.seen_at(note, 180) is not None, "no display: the run says it is headless")
    quiet.proc.kill()
    _, out, _ = quiet.finish(30)
    print("--- no display\n" + out)
    c.that("ZELK_INPUT_SCRIPT" in out, "no display: the note says how such a run is driven")
    return zelk_runs.verdict("input_script_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
