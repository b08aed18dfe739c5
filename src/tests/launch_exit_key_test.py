"""The exit key pressed while the manager hands over to the MIDlet it launches is the launched
MIDlet's: the WTK's Games installed by the real executable, then the manager (no command) run
headless with an input script that launches TilePuzzle and presses the End key once the
launch's first screen (the manager's start screen, untitled: "Java") shows. The manager's Java
side then ends (its launch under way, the key is no longer its own), stops taking keys, and the
suite's side registers its event queue only once it has started; the key must reach TilePuzzle
wherever it falls, as a first exit key: its "Exit TilePuzzle?" question shows (a second key would
end it), and the run ends by the script's close with status 0. Under the collection stress
mode (-Dcom.zelk.vm.gcStress=1), which makes the end of the manager's side and the start of the
suite's take long, a key at once falls while the manager's side ends, and one 0.8 s later while
no side takes keys; without it, a key at once falls in either.
Usage: launch_exit_key_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import heap_report  # noqa: E402
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

# (label, options, the user's pause between the first screen and the key, seconds the
# question may take to show). The pause waits for nothing: it places the key in the hand-over
# (under gcStress=1 0.8 s falls while no side takes keys); the test passes wherever it falls.
STRESS = ["-Dcom.zelk.vm.gcStress=1"]
RUNS = (("at once", [], [], 60),
        ("at once under gcStress=1", STRESS, [], 120),
        ("0.8 s later under gcStress=1", STRESS, ["sleep 800"], 120))


def main():
    """Installs Games, presses the End key during each launch; 0 when it reached TilePuzzle."""
    emulator, exe, work, wtk = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    if not heap_report.install_games(z, c, wtk):
        return zelk_runs.verdict("launch_exit_key_test", c.failures)
    for n, (label, options, wait, seconds) in enumerate(RUNS):
        shown = os.path.join(z.work, "shown-%d.txt" % n)
        # The rows: the Games suite, then its MIDlets PushPuzzle and TilePuzzle; F1 launches
        # the marked one.
        script = ["wait-window Applications", "key down", "key down", "key f1", "wait-window Java"] + wait + \
            ["key f4", "wait-text %d Exit TilePuzzle?" % (seconds * 1000), "describe " + shown, "close"]
        status, out = z.run(options + ["-Dcom.zelk.ams.trace=1"], script=script,
                            label="the End key pressed %s into TilePuzzle's launch" % label)
        text = open(shown).read() if os.path.exists(shown) else ""
        c.that("ams: foreground " + heap_report.TILE_PUZZLE in out, "%s: TilePuzzle comes to the front" % label)
        c.that("title Exit" in text and "Exit TilePuzzle?" in text,
               "%s: the End key asks TilePuzzle to exit (shown: %r)" % (label, text))
        c.that(status == 0, "%s: the run ends by its script's close with status 0 (%s)" % (label, status))
    return zelk_runs.verdict("launch_exit_key_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
