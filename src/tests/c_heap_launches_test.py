"""A launch from the application manager gives back what its Java sides held: the WTK's Games
installed by the real executable, then the manager (no command) run headless with the C heap
report on (a test facility) and an input script that launches TilePuzzle LAUNCHES times and
leaves it each time by its Exit command, waiting for each screen before it acts. A launch stops
the manager's Java side and starts the suite's, whose stop after Exit reports the C heap in use;
the report after the last launch may exceed the one after launch FIRST by at most BOUND (the
launches before it may fill what the process keeps for good, such as its font caches).
Today's runtime keeps the stacks and records of each stopped side's threads: about 250 KB a
launch, 6.7 MB over these 27. From launch to launch the figures move by up to 6 KB around that
growth; BOUND is ten times that, a hundredth of today's growth, so that 2.4 KB kept by each
launch fails the test.
The report itself must be live: every stop's figure lies above FLOOR, less than the runtime
always holds (its fonts, window surfaces and tables: about 0.9 MB), and the figures of the
stops are not all the same (a report wired to a constant gives one figure every time).
Usage: c_heap_launches_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import heap_report  # noqa: E402
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

LAUNCHES = 30
FIRST = 3
BOUND = 64 * 1024
FLOOR = 512 * 1024


def main():
    """Installs Games, launches TilePuzzle from the manager and compares the figures; 0 when all held."""
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    if not heap_report.install_games(z, c, wtk):
        return zelk_runs.verdict("c_heap_launches_test", c.failures)
    status, out = z.run([heap_report.HEAP_REPORT, "-Dcom.zelk.ams.trace=1"],
                        script=heap_report.launch_script(LAUNCHES), label="the manager launching TilePuzzle")
    c.that(status == 0, "the run ends by its script's close with status 0 (%s)" % status)
    shown = out.count("ams: foreground " + heap_report.TILE_PUZZLE)
    ended = out.count("ams: destroyed " + heap_report.TILE_PUZZLE)
    c.that(shown == LAUNCHES and ended == LAUNCHES,
           "TilePuzzle launched %d times and ended as often (%d, %d)" % (LAUNCHES, shown, ended))
    figures = heap_report.launch_figures(out)
    print("C heap in use after each launch: %s" % figures)
    stops = heap_report.stop_figures(out)
    c.that(len(stops) > 0 and min(stops) >= FLOOR, "every stop's C heap in use lies above %d (least %s)"
           % (FLOOR, min(stops) if stops else None))
    c.that(len(set(stops)) > 1, "the stops' figures move (%d different of %d)" % (len(set(stops)), len(stops)))
    if not c.that(len(figures) == LAUNCHES, "each launch's stop reports the C heap in use (%d)" % len(figures)):
        return zelk_runs.verdict("c_heap_launches_test", c.failures)
    first, last = figures[FIRST - 1], figures[-1]
    c.that(last - first <= BOUND, "the C heap in use after launch %d exceeds that after launch %d by %d bytes "
           "(%d, %d; bound %d)" % (LAUNCHES, FIRST, last - first, last, first, BOUND))
    return zelk_runs.verdict("c_heap_launches_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
