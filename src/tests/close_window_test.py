"""Closing the runtime's window ends the run in order, as a user meets it: a suite of our own
(tests/suites/closesuite, with a descriptor and manifest made here) is installed; while its
Form MIDlet runs, the window is closed, by the input script's close (headless) or by the
window manager's close request WM_DELETE_WINDOW through the X server (x11, run under
with_xvfb.sh). The process must end with status 0 after the MIDlet's destroyApp stored a
record, which the next run finds. Headless, a MIDlet whose destroyApp never returns must not
hold the end beyond the grace the VM loop gives it, nor does an open soft-key menu.
Usage: close_window_test.py EMULATOR EXECUTABLE WORK SUITE_JAR headless|x11 [X11_CLOSE]"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelk_runs  # noqa: E402

MIDLETS = ["Saving, , zelk.closesuite.SavingFormMidlet", "Stuck, , zelk.closesuite.StuckMidlet"]


def check_run(failures, label, status, out, expect, reject=()):
    """Status 0, every pattern of expect found in order, none of reject."""
    print("--- %s (status %s)\n%s" % (label, status, out))
    if status != 0:
        failures.append("%s: status %s, expected 0" % (label, status))
    missing = zelk_runs.regex_in_order(out, expect)
    if missing:
        failures.append("%s: missing (in order) %r" % (label, missing))
    for pattern in reject:
        if re.search(pattern, out):
            failures.append("%s: shows %r" % (label, pattern))


def main():
    """Installs the suite, closes its runs and checks what they left; 0 when all held."""
    emulator, exe, work, built_jar, mode = sys.argv[1:6]
    closer = sys.argv[6] if len(sys.argv) > 6 else None
    z = zelk_runs.Zelk(emulator, exe, work, screen=mode)
    z.lay_down(built_jar, "Close", zelk_runs.suite_attributes("Close Suite", MIDLETS))
    if mode == "x11" and not z.env.get("DISPLAY"):
        print("no DISPLAY: run through with_xvfb.sh")
        return 1
    failures = []
    broken = [r"Assertion", r"g_formWnd", r"Exception caught in main", r"did not end within"]

    status, out = z.install("file:///suites/Close.jad", label="install")
    if status != 0:
        failures.append("the install ended with status %s" % status)

    # Runs of the saving Form, each closed while it is shown: the first run's destroyApp
    # stores record 1, which the second run shows before it stores record 2; headless, a third
    # run is closed while the soft-key menu is open.
    for saved in (0, 1, 2) if mode == "headless" else (0, 1):
        label = "%s close, run %d" % (mode, saved + 1)
        shown = "saved runs: %d" % saved
        keys = None
        if mode == "headless":
            menu = ["key f2", "sleep 1500"] if saved == 2 else []
            keys = ["wait-text 240000 " + shown] + menu + ["close"]
        run = z.start(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"], script=keys)
        if mode == "x11":
            if run.seen_at("closesuite: startApp saved %d" % saved, 240) is None:
                failures.append("%s: the Form never showed" % label)
            else:
                sent = subprocess.run([emulator, closer, "Saving form", "60"], env=z.env, cwd=z.cwd,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
                print(sent.stdout.decode("utf-8", "replace"))
                if sent.returncode != 0:
                    failures.append("%s: no close request could be sent (%d)" % (label, sent.returncode))
        status, out, _ = run.finish(300)
        check_run(failures, label, status, out,
                  [r"closesuite: startApp saved %d\n" % saved,
                   r"closesuite: destroyApp \w+ stored record %d\n" % (saved + 1)], broken)

    if mode == "headless":
        # A destroyApp that never returns: the close still ends the process, once the VM loop's
        # grace (10 s) is over, with status 0.
        run = z.start(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "2"],
                      script=["wait-text 240000 this MIDlet never ends", "close"])
        stuck = run.seen_at("closesuite: stuck destroyApp", 300)
        status, out, ended = run.finish(120)
        check_run(failures, "stuck destroyApp", status, out,
                  [r"closesuite: stuck startApp\n", r"closesuite: stuck destroyApp \w+\n",
                   r"did not end within 10000 ms of the shutdown request; ended\n"],
                  [r"Assertion", r"g_formWnd"])
        if stuck is not None and ended - stuck > 60:
            failures.append("the stuck MIDlet held the end for %.0f s" % (ended - stuck))

    return zelk_runs.verdict("close_window_test", failures)


if __name__ == "__main__":
    sys.exit(main())
