"""What the runtime keeps outside the Java heap for exceptions, Throwables and waited-on objects
goes when they do: a suite of our own (tests/suites/churnsuite) installed by the real executable
and run headless with the C heap report on (a test facility). Its MIDlet Churn throws 100,000
exceptions and catches each six frames up, makes 100,000 Throwables it never throws and waits
once on each of 1,000 new objects; its MIDlet Quiet runs the same code with none of it. After
a collection (the figure the MIDlet reads while its side runs) and at the stop of the Java side
(the last report of the run) Churn's C heap in use may exceed Quiet's by at most BOUND.
Today's runtime keeps every backtrace block and every waited-on object's monitor: about
20 MB more. The runs themselves differ by up to 22 KB (a thread stack freed one exit late or
not); BOUND is three times that and a three-hundredth of what the churn leaves today, so that
even a byte left by each throw fails the test.
Usage: c_heap_churn_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import heap_report  # noqa: E402
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

THROWS = 100000
THROWABLES = 100000
WAITS = 1000
BOUND = 64 * 1024


def churned(c, z, number, name):
    """Runs MIDlet number (named name) to its end with the report on: (its line or None, the
    C heap in use at the last stop or None)."""
    status, out = z.run([heap_report.HEAP_REPORT, "-run", "0", "-midletNum", str(number)],
                        label="%s with the heap report" % name)
    line = heap_report.churn_line(out, name)
    stops = heap_report.stop_figures(out)
    c.that(status == 0, "%s ends by itself with status 0 (%s)" % (name, status))
    c.that(line is not None and line.after_collection is not None,
           "%s says what it did and the C heap in use after its collection" % name)
    c.that(len(stops) > 0, "the stop of %s's Java side reports the C heap in use" % name)
    return line, stops[-1] if stops else None


def compare(c, when, churn, quiet):
    """Checks that the churning run's figure exceeds the quiet run's by at most BOUND."""
    if churn is None or quiet is None:
        c.that(False, "%s: both runs gave a figure (%s, %s)" % (when, churn, quiet))
        return
    c.that(churn - quiet <= BOUND, "%s: the churn leaves %d bytes more C heap in use than the quiet run (%d, %d; "
           "bound %d)" % (when, churn - quiet, churn, quiet, BOUND))


def main():
    """Installs the suite, runs both MIDlets and compares their figures; 0 when all held."""
    emulator, exe, work, jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    attributes = heap_report.churn_attributes(throws=THROWS, throwables=THROWABLES, waits=WAITS)
    if not z.install_own(c, jar, "churnsuite", attributes):
        return zelk_runs.verdict("c_heap_churn_test", c.failures)
    churn, churn_end = churned(c, z, heap_report.CHURN, "Churn")
    quiet, quiet_end = churned(c, z, heap_report.QUIET, "Quiet")
    if churn is not None:
        c.that((churn.caught, churn.made, churn.waited) == (THROWS, THROWABLES, WAITS),
               "Churn caught %d exceptions, made %d Throwables, waited on %d objects (%d, %d, %d)"
               % (THROWS, THROWABLES, WAITS, churn.caught, churn.made, churn.waited))
    if quiet is not None:
        c.that((quiet.caught, quiet.made, quiet.waited) == (0, 0, 0), "Quiet did none of it")
    compare(c, "after a collection", churn and churn.after_collection, quiet and quiet.after_collection)
    compare(c, "at the stop of the Java side", churn_end, quiet_end)
    return zelk_runs.verdict("c_heap_churn_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
