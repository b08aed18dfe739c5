"""A Java side that starts after another in the same process starts right whatever collections
its first allocations make: the WTK's Games installed by the real executable, then the manager
(no command) run headless under the collection stress mode (-Dcom.zelk.vm.gcStress=N, a
collection and compaction before every N-th allocation) with an input script that launches
TilePuzzle LAUNCHES times and leaves it each time by its Exit command. Each launch stops the
manager's Java side and starts the suite's, each Exit the reverse; the stress mode carries
over from one side to the next, so each new side collects from its first allocations on, and
each interval lands those collections elsewhere in its start. Every run must end by its
script's close with status 0, every launch shown and ended.
Usage: launch_gc_stress_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import heap_report  # noqa: E402
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

LAUNCHES = 3
INTERVALS = (1, 7, 50)


def main():
    """Installs Games, runs the manager's launches under each interval; 0 when all held."""
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    if not heap_report.install_games(z, c, wtk):
        return zelk_runs.verdict("launch_gc_stress_test", c.failures)
    for n in INTERVALS:
        status, out = z.run(["-Dcom.zelk.vm.gcStress=%d" % n, "-Dcom.zelk.ams.trace=1"],
                            script=heap_report.launch_script(LAUNCHES),
                            label="the manager launching TilePuzzle under gcStress=%d" % n)
        shown = out.count("ams: foreground " + heap_report.TILE_PUZZLE)
        ended = out.count("ams: destroyed " + heap_report.TILE_PUZZLE)
        c.that(status == 0, "gcStress=%d: the run ends by its script's close with status 0 (%s)" % (n, status))
        c.that(shown == LAUNCHES and ended == LAUNCHES, "gcStress=%d: TilePuzzle launched %d times and ended as "
               "often (%d, %d)" % (n, LAUNCHES, shown, ended))
    return zelk_runs.verdict("launch_gc_stress_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
