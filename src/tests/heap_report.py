"""The C heap report of test builds for the tests and benchmarks of memory given back: the
option that turns it on, the figures a run's output holds, the churn suite of our own
(tests/suites/churnsuite) with its counts and its MIDlets' lines, and the manager launching
the WTK's TilePuzzle and leaving it by its Exit command, as an input script that waits for each
screen before it acts, with the figure each launch leaves."""
import os
import re
import shutil

import zelk_runs

# Each stop of the Java side writes "C heap in use: <bytes>"; Java code reads the figure of
# the moment as the property com.zelk.vm.cHeapInUse.
HEAP_REPORT = "-Dcom.zelk.vm.heapReport=1"
# The churn suite's MIDlets: Churn does what its "Churn-..." attributes count, Quiet what its
# "Quiet-..." attributes count (none unless given).
CHURN_MIDLETS = ["Churn, , zelk.churnsuite.Churn", "Quiet, , zelk.churnsuite.Quiet"]
CHURN, QUIET = 1, 2
# TilePuzzle as the manager launches it from the WTK's Games suite, the only suite installed.
TILE_PUZZLE = "example.tilepuzzle.TilePuzzle"


def stop_figures(text):
    """The C heap in use at each stop of the Java side, in order."""
    return [int(m) for m in re.findall(r"^C heap in use: (\d+)$", text, re.M)]


def churn_attributes(name="Churn", throws=0, throwables=0, waits=0, locks=0, unstarted=0):
    """The churn suite's attributes (descriptor lines) with the counts of MIDlet name."""
    counts = [("%s-Throws" % name, throws), ("%s-Throwables" % name, throwables), ("%s-Waits" % name, waits),
              ("%s-Locks" % name, locks), ("%s-Unstarted" % name, unstarted)]
    return zelk_runs.suite_attributes("Churn Suite", CHURN_MIDLETS, more=[(k, str(v)) for k, v in counts if v])


class ChurnLine:
    """What a churn MIDlet said it did: exceptions caught, Throwables made, objects waited on,
    objects locked twice, threads dropped unstarted and kept ones that then ran; and the C heap
    in use after a collection, once with its held Monitors and once without them (None when the
    report was off)."""

    def __init__(self, counts, held, after_collection, with_held):
        """The figures as the line gives them."""
        self.caught, self.made, self.waited, self.locked, self.dropped, self.ran = counts
        self.held, self.after_collection, self.with_held = held, after_collection, with_held


def churn_line(text, name):
    """The line of the churn MIDlet name in a run's output, or None when it printed none."""
    m = re.search(r"churn %s: (\d+) caught from \d+ frames deep, (\d+) throwables made, (\d+) objects waited on, "
                  r"(\d+) locked twice, (\d+) threads dropped unstarted, (-?\d+) kept ones ran; "
                  r"C heap in use after a collection: (\d+|null), with (\d+) locks held: (\d+|null)" % name, text)
    if not m:
        return None
    figures = [None if g == "null" else int(g) for g in m.group(7, 9)]
    return ChurnLine([int(g) for g in m.group(1, 2, 3, 4, 5, 6)], int(m.group(8)), *figures)


def install_games(z, c, wtk):
    """Lays the WTK's Games (descriptor and JAR, from the folder wtk) into z's suites and
    installs it from its descriptor; whether it became storage number 0 (a check of c)."""
    for f in ("Games.jad", "Games.jar"):
        shutil.copy(os.path.join(wtk, f), os.path.join(z.suites, f))
    status, out = z.install("file:///suites/Games.jad")
    return c.that(status == 0 and "storage number 0" in out, "Games installs from its descriptor")


def launch_script(launches):
    """Input script lines: on the manager's list (the Games suite's row, then its MIDlets
    PushPuzzle, TilePuzzle, WormGame) TilePuzzle marked and launched launches times, each
    time its screen awaited with its commands in place (the Canvas shows before TilePuzzle
    adds them), then its menu's last item, Exit, chosen; the manager's return awaited, then the
    window closed. Every step waits for what the screen shows, never for a time."""
    wait = "wait-text 120000 "
    marked = wait + "mark=2 rows"
    lines = [wait + "title Applications", "key down", "key down"]
    for _ in range(launches):
        lines += [marked, "key f1", wait + "menu [Options] [Unlock] [Exit]", "key f2", "key up", "key return"]
    return lines + [marked, "close"]


def launch_figures(text):
    """The C heap in use at the stop of each launched TilePuzzle's Java side (the report
    that follows its "ams: destroyed" trace line), in order."""
    figures, ended = [], False
    for line in text.splitlines():
        if "ams: destroyed " + TILE_PUZZLE in line:
            ended = True
        m = re.match(r"C heap in use: (\d+)$", line)
        if m and ended:
            figures.append(int(m.group(1)))
            ended = False
    return figures
