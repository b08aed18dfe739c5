"""What the runtime keeps outside the Java heap for exceptions, Throwables, locks and threads
goes when they do: a suite of our own (tests/suites/churnsuite) installed by the real executable
and run headless with the C heap report on (a test facility). Its MIDlet Churn throws 100,000
exceptions and catches each six frames up, makes 100,000 Throwables it never throws, waits once
on each of 1,000 new objects, locks each of 10,000 new objects twice over (the second entry
gives its lock a Monitor) and makes 10,000 threads it drops unstarted while it keeps 10 that it
starts afterwards; its MIDlet Quiet runs the same code with none of it. Both then measure once
their Canvas is shown, after a collection: with 5,000 objects whose Monitors they hold, and
without them.
- The report sees what the runtime allocates: in each run the held Monitors add at least
  MONITOR_BYTES each (a report wired to nothing, or to a constant, adds none), and Quiet's figures
  lie above FLOOR, less than the runtime always holds (its fonts, window surfaces and tables:
  about 0.9 MB at a stop, 1.4 MB while a MIDlet runs).
- After the collection Churn's C heap in use lies within BOUND of Quiet's. The runs differ by
  about 34 KB there (the runtime's lists of Monitors and threads keep the room their peak took);
  the runtime of 66110484 kept a Monitor for every object locked twice and never freed: about
  480 KB more, and 100,000 throws that leave a byte each would add 100 KB.
- At the stop of the Java side (the last report of the run) the runs lie within STOP_BOUND of
  each other: everything the runtime made for the side is given back, its lists' room too;
  the runs differ by under 1 KB.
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
LOCKS = 10000
UNSTARTED = 10000
MONITOR_BYTES = 36  # a Monitor record is nine words, before the allocator's own
FLOOR = 512 * 1024
BOUND = 64 * 1024
STOP_BOUND = 16 * 1024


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


def compare(c, when, churn, quiet, bound):
    """Checks that the churning run's figure lies within bound of the quiet run's."""
    if churn is None or quiet is None:
        c.that(False, "%s: both runs gave a figure (%s, %s)" % (when, churn, quiet))
        return
    c.that(abs(churn - quiet) <= bound, "%s: the churn leaves %d bytes more C heap in use than the quiet run "
           "(%d, %d; bound %d either way)" % (when, churn - quiet, churn, quiet, bound))


def sees_monitors(c, name, line):
    """Checks that the held Monitors (a thousand at least) raised the run's figure by
    MONITOR_BYTES each at least."""
    if line is None or line.with_held is None or line.after_collection is None:
        return
    rise, least = line.with_held - line.after_collection, line.held * MONITOR_BYTES
    c.that(line.held >= 1000 and rise >= least, "%s: %d held Monitors raise the C heap in use by %d bytes (at least "
           "%d)" % (name, line.held, rise, least))


def main():
    """Installs the suite, runs both MIDlets and compares their figures; 0 when all held."""
    emulator, exe, work, jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    c = screen_shots.Checks()
    attributes = heap_report.churn_attributes(throws=THROWS, throwables=THROWABLES, waits=WAITS, locks=LOCKS,
                                              unstarted=UNSTARTED)
    if not z.install_own(c, jar, "churnsuite", attributes):
        return zelk_runs.verdict("c_heap_churn_test", c.failures)
    churn, churn_end = churned(c, z, heap_report.CHURN, "Churn")
    quiet, quiet_end = churned(c, z, heap_report.QUIET, "Quiet")
    if churn is not None:
        did = (churn.caught, churn.made, churn.waited, churn.locked, churn.dropped, churn.ran)
        c.that(did == (THROWS, THROWABLES, WAITS, LOCKS, UNSTARTED, 10),
               "Churn caught %d exceptions, made %d Throwables, waited on %d objects, locked %d twice, dropped %d "
               "unstarted threads and its 10 kept ones ran (%s)" % (THROWS, THROWABLES, WAITS, LOCKS, UNSTARTED, did))
    if quiet is not None:
        did = (quiet.caught, quiet.made, quiet.waited, quiet.locked, quiet.dropped, quiet.ran)
        c.that(did == (0, 0, 0, 0, 0, 0), "Quiet did none of it (%s)" % (did,))
    sees_monitors(c, "Churn", churn)
    sees_monitors(c, "Quiet", quiet)
    for when, figure in (("after a collection", quiet and quiet.after_collection), ("at the stop", quiet_end)):
        c.that(figure is not None and figure >= FLOOR, "Quiet's C heap in use %s lies above %d (%s)" % (when, FLOOR, figure))
    compare(c, "after a collection", churn and churn.after_collection, quiet and quiet.after_collection, BOUND)
    compare(c, "at the stop of the Java side", churn_end, quiet_end, STOP_BOUND)
    return zelk_runs.verdict("c_heap_churn_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
