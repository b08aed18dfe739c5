"""What the user gives is kept, with the real executable and a suite of our own
(tests/suites/keepsuite, with a descriptor and manifest made here):
- Typed text and a changed date that no command or focus change handed over yet reach the
  application before its destroyApp, whichever way the run ends: the window's close (input
  script's close), the exit key twice, the application's own Exit command; on a Form's text
  field, a password field, a date field being edited, and on a TextBox.
- A Form whose second text field has the focus gets it back after an Alert shown with
  setCurrent(alert, form), one that ends by its timeout and one ended by Done: the focus and
  the scroll position (moving the focus to that field scrolled the Form) are read back from the
  form window, and a character typed then lands in that field.
Headless, the input script types and ends the runs. Under x11 (run through with_xvfb.sh)
xdotool types and presses keys in the X window (the edits, and the focus runs with both
Alerts) and the window manager's close request (x11_close) ends the run; the input script only
reports what the window shows, into files the test waits for.
Usage: keep_input_test.py EMULATOR EXECUTABLE WORK SUITE_JAR headless|x11 [X11_CLOSE]"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelk_runs  # noqa: E402

MIDLETS = ["Edit form, , zelk.keepsuite.EditFormMidlet", "Edit box, , zelk.keepsuite.EditBoxMidlet",
           "Focus form, , zelk.keepsuite.FocusFormMidlet"]

# The date field's first value (EditFormMidlet.START_DATE), 13-2-2009 23:31 UTC, and one day
# later: the up key steps the first part of the picker, the day.
START_DATE = "1234567860000"
NEXT_DAY = "1234654260000"

# What the Edit form shows once it takes keys: its text field focused, holding "abc".
FORM_READY = "wait-text 240000 item 0 textfield focused label=T text=abc"
BOX_READY = "wait-text 240000 textbox abc"
# The Focus form: item 0 is a line of text, then the field A, a tall spacer, the fields B and C.
FOCUS_READY = "wait-text 240000 item 1 textfield focused label=A text=a"
ON_B = "item 3 textfield focused label=B"
# The first press of the exit key asks "Exit <MIDlet>?" (a Form titled Exit); the second ends.
EXIT_TWICE = ["key f4", "wait-text 30000 title Exit", "key f4"]


class Case:
    """A headless run of MIDlet number midlet: its script and what its output must hold in order;
    scrolled: the two files of describe before and after an Alert, which must show the same
    scroll position, not 0."""

    def __init__(self, name, midlet, script, expect, scrolled=None):
        self.name, self.midlet, self.script, self.expect, self.scrolled = name, midlet, script, expect, scrolled


def scroll_of(path):
    """The scroll position a describe file shows, or None."""
    try:
        with open(path) as f:
            found = [line.split()[1] for line in f if line.startswith("scroll ")]
    except OSError:
        return None
    return found[-1] if found else None


def focus_case(work, name, alert_steps):
    """A Focus form run: the focus moved to B (which scrolls the Form), described, the Alert
    shown and ended by alert_steps, the Form described again once B has the focus back, then a
    character typed into B."""
    before, after = (os.path.join(work, "%s-%s.txt" % (name, when)) for when in ("before", "after"))
    script = [FOCUS_READY, "key down", "wait-text 10000 " + ON_B, "describe " + before] + alert_steps + [
        "wait-text 30000 " + ON_B, "describe " + after, "char z", "wait-text 10000 label=B text=bz", "close"]
    return Case("focus: " + name.replace("-", " "), 3, script, [r"keep: destroyApp A=a B=bz C=c\n"], (before, after))


def edit_cases(work):
    """The headless runs: typed text ended three ways, other kinds of field, the focus runs."""
    typed = [FORM_READY, "char 1", "wait-text 10000 label=T text=abc1"]
    typed_box = [BOX_READY, "char 1", "wait-text 10000 textbox abc1"]
    form_end = r"keep: destroyApp T=abc1 P=pw D=%s\n" % START_DATE
    return [
        Case("form: typed, then the close", 1, typed + ["close"], [form_end]),
        Case("form: typed, then the exit key twice", 1, typed + EXIT_TWICE, [form_end]),
        Case("form: typed, then Exit", 1, typed + ["key f1"], [form_end]),
        Case("form: a password field typed, then the close", 1,
             [FORM_READY, "key down", "wait-text 10000 item 1 textfield focused label=P", "char x",
              "wait-text 10000 label=P text=pwx", "close"],
             [r"keep: destroyApp T=abc P=pwx D=%s\n" % START_DATE]),
        # Return starts editing the date, up steps its chosen part; the close comes while editing.
        Case("form: a date being edited, then the close", 1,
             [FORM_READY, "key down", "wait-text 10000 item 1 textfield focused label=P", "key down",
              "wait-text 10000 item 2 datefield focused", "key return", "wait-text 10000 editing", "key up",
              "wait-text 10000 editing text=14-2-2009 23:31:00", "close"],
             [r"keep: destroyApp T=abc P=pw D=%s\n" % NEXT_DAY]),
        Case("box: typed, then the close", 2, typed_box + ["close"], [r"keep: destroyApp box=abc1\n"]),
        Case("box: typed, then the exit key twice", 2, typed_box + EXIT_TWICE, [r"keep: destroyApp box=abc1\n"]),
        focus_case(work, "an-Alert-with-a-timeout", ["key f1", "wait-text 30000 alert in front of the form"]),
        focus_case(work, "an-Alert-ended-by-Done", ["key f2", "wait-text 30000 alert in front of the form",
                                                    "wait-text 10000 soft Done", "key f1"]),
    ]


def run_headless(z, failures):
    """Each headless case: status 0 and its output in order."""
    for case in edit_cases(z.work):
        status, out = z.run(["-run", "0", "-midletNum", str(case.midlet)], script=case.script, label=case.name)
        if status != 0:
            failures.append("%s: status %s, expected 0" % (case.name, status))
        missing = zelk_runs.regex_in_order(out, case.expect)
        if missing:
            failures.append("%s: output lacks %r" % (case.name, missing))
        if case.scrolled:
            before, after = (scroll_of(p) for p in case.scrolled)
            if before in (None, "0") or after != before:
                failures.append("%s: scrolled to %s before the Alert, %s after it" % (case.name, before, after))


def wait_file(path, run, seconds):
    """Whether the file exists within seconds, while the run goes on."""
    end = time.monotonic() + seconds
    while time.monotonic() < end and run.proc.poll() is None:
        if os.path.exists(path):
            return True
        time.sleep(0.2)
    return os.path.exists(path)


def run_x11(z, emulator, closer, failures):
    """On the X server: keys typed by xdotool into the Edit form's and Edit box's window, then the
    window manager's close; destroyApp must print the typed text."""
    for midlet, title, ready, typed, expect in (
            (1, "Edit form", FORM_READY, "label=T text=abcxy", r"keep: destroyApp T=abcxy P=pw D=%s\n" % START_DATE),
            (2, "Edit box", BOX_READY, "textbox abcxy", r"keep: destroyApp box=abcxy\n")):
        label = "x11: %s typed, then the window manager's close" % title
        shown = os.path.join(z.work, "shown-%d.txt" % midlet)
        took = os.path.join(z.work, "took-%d.txt" % midlet)
        run = z.start(["-run", "0", "-midletNum", str(midlet)],
                      script=[ready, "describe " + shown, "wait-text 60000 " + typed, "describe " + took])
        if not wait_file(shown, run, 300):
            failures.append("%s: the screen never showed" % label)
        else:
            window = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Zelk"], env=z.env,
                                    stdout=subprocess.PIPE, timeout=30).stdout.decode().split()
            if not window:
                failures.append("%s: no X window" % label)
            else:
                subprocess.run(["xdotool", "type", "--window", window[0], "xy"], env=z.env, timeout=30)
                if not wait_file(took, run, 60):
                    failures.append("%s: the typed keys never showed" % label)
            sent = subprocess.run([emulator, closer, title, "60"], env=z.env, cwd=z.cwd, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=120)
            print(sent.stdout.decode("utf-8", "replace"))
            if sent.returncode != 0:
                failures.append("%s: no close request could be sent (%d)" % (label, sent.returncode))
        status, out, _ = run.finish(300)
        print("--- %s (status %s)\n%s" % (label, status, out))
        if status != 0:
            failures.append("%s: status %s, expected 0" % (label, status))
        if zelk_runs.regex_in_order(out, [expect]):
            failures.append("%s: output lacks %r" % (label, expect))


def x11_key_steps(z, run, window, steps, label, failures):
    """Each (file, keys) step: waits until the script has written the file (what the window shows
    has come about), then sends the keys to the X window; false when a file never came."""
    for path, keys in steps:
        if not wait_file(path, run, 120):
            failures.append("%s: %s never came" % (label, os.path.basename(path)))
            return False
        if keys:
            subprocess.run(["xdotool"] + keys[:1] + ["--window", window] + keys[1:], env=z.env, timeout=30)
    return True


def run_x11_focus(z, emulator, closer, failures):
    """On the X server: the Focus form's second field focused by the down key, an Alert by its
    timeout (F1) and one ended by Done (F2, then F1 on its Done), then z typed: the focus, the
    scroll position and the typed character are B's after each Alert."""
    for name, alert_keys in (("an Alert with a timeout", [["key", "F1"]]),
                             ("an Alert ended by Done", [["key", "F2"], ["key", "F1"]])):
        label = "x11 focus: " + name
        files = [os.path.join(z.work, "%s-%d.txt" % (label.replace(" ", "_"), i)) for i in range(5)]
        script = [FOCUS_READY, "describe " + files[0], "wait-text 10000 " + ON_B, "describe " + files[1]]
        if len(alert_keys) > 1:
            script += ["wait-text 30000 soft Done", "describe " + files[2]]
        script += ["wait-text 30000 alert in front of the form", "wait-text 30000 " + ON_B, "describe " + files[3],
                   "wait-text 10000 label=B text=bz", "describe " + files[4]]
        run = z.start(["-run", "0", "-midletNum", "3"], script=script)
        window = None
        if wait_file(files[0], run, 300):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Zelk"], env=z.env,
                                   stdout=subprocess.PIPE, timeout=30).stdout.decode().split()
            window = found[0] if found else None
        if window is None:
            failures.append("%s: no X window showing the Focus form" % label)
        else:
            steps = [(files[0], ["key", "Down"]), (files[1], alert_keys[0])]
            if len(alert_keys) > 1:
                steps.append((files[2], alert_keys[1]))
            steps += [(files[3], ["type", "z"]), (files[4], None)]
            if x11_key_steps(z, run, window, steps, label, failures):
                before, after = scroll_of(files[1]), scroll_of(files[3])
                if before in (None, "0") or after != before:
                    failures.append("%s: scrolled to %s before the Alert, %s after it" % (label, before, after))
            subprocess.run([emulator, closer, "Focus form", "60"], env=z.env, cwd=z.cwd, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=120)
        status, out, _ = run.finish(300)
        print("--- %s (status %s)\n%s" % (label, status, out))
        if status != 0:
            failures.append("%s: status %s, expected 0" % (label, status))
        if zelk_runs.regex_in_order(out, [r"keep: destroyApp A=a B=bz C=c\n"]):
            failures.append("%s: output lacks the typed z in B" % label)


def main():
    """Installs the suite and checks every run; 0 when all held."""
    emulator, exe, work, built_jar, mode = sys.argv[1:6]
    closer = sys.argv[6] if len(sys.argv) > 6 else None
    z = zelk_runs.Zelk(emulator, exe, work, screen=mode)
    z.lay_down(built_jar, "Keep", zelk_runs.suite_attributes("Keep Suite", MIDLETS))
    if mode == "x11" and not z.env.get("DISPLAY"):
        print("no DISPLAY: run through with_xvfb.sh")
        return 1
    failures = []
    status, _ = z.install("file:///suites/Keep.jad", label="install")
    if status != 0:
        failures.append("the install ended with status %s" % status)
    elif mode == "headless":
        run_headless(z, failures)
    else:
        run_x11(z, emulator, closer, failures)
        run_x11_focus(z, emulator, closer, failures)
    return zelk_runs.verdict("keep_input_test", failures)


if __name__ == "__main__":
    sys.exit(main())
