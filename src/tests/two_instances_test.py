"""Two runtimes started at once on one data root, many times: each round starts two headless
installs of different suites of our own (the amssuite JAR under a name of each) side by side.
A start that finds the data root held must say so ("Another runtime holds the data root") and
fail (status 1) without touching it; a start that got the data root installs its suite. After
every round "-list" must show exactly the suites whose installs succeeded, each with its files
in suite storage, and a third start while a run holds the data root is refused in words too.
Usage: two_instances_test.py EMULATOR EXECUTABLE WORK SUITE_JAR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelk_runs  # noqa: E402

ROUNDS = 6
HELD = "Another runtime holds the data root"


def listed(z, label):
    """(exit code, output, {suite name: storage name}) of "-list"."""
    rc, out = z.run(["-list"], label=label)
    suites = {}
    name = None
    for line in out.splitlines():
        if line.startswith("[JAVA]"):
            line = line[len("[JAVA]"):]
        line = line.strip()
        if line.startswith("Name: "):
            name = line[len("Name: "):]
        elif line.startswith("Storage name: ") and name is not None:
            suites[name] = line[len("Storage name: "):]
            name = None
    return rc, out, suites


def main():
    emulator, exe, work, built_jar = sys.argv[1:5]
    z = zelk_runs.Zelk(emulator, exe, work)
    failures = []
    installed = set()
    refusals = 0
    for r in range(ROUNDS):
        # Either may come first: the order of the two starts changes from round to round.
        names = ["Twin%dA" % r, "Twin%dB" % r] if r % 2 == 0 else ["Twin%dB" % r, "Twin%dA" % r]
        for n in names:
            z.lay_down(built_jar, n, zelk_runs.suite_attributes(n, ["Ending, , zelk.amssuite.EndingMidlet"], "Zelk Test"))
        runs = [z.start(["-install", "file:///suites/%s.jad" % n, "-force"]) for n in names]
        for n, run in zip(names, runs):
            status, out, _ = run.finish(600)
            print("--- round %d: install %s (exit %s)\n%s" % (r, n, status, out))
            if status == 0:
                installed.add(n)
            elif HELD in out and status == 1:
                refusals += 1
            else:
                failures.append("round %d: %s neither installed nor refused for the held data root" % (r, n))
        rc, out, suites = listed(z, "round %d: list" % r)
        if rc != 0:
            failures.append("round %d: -list failed" % r)
        if set(suites) != installed:
            failures.append("round %d: listed %s, installed %s" % (r, sorted(suites), sorted(installed)))
        base = z.appdb
        for name, storage in suites.items():
            for leaf in ("suite.jar", "suite.utf"):
                if not os.path.exists(os.path.join(base, storage + leaf)):
                    failures.append("round %d: %s is listed without its %s" % (r, name, leaf))
    if refusals == 0:
        failures.append("no start ever met the other: the rounds did not overlap")

    # A run holds the data root while its MIDlet lives: "-list" beside it is refused in words.
    storage = sorted(listed(z, "list")[2].items())
    if storage:
        holder = z.start(["-Dcom.zelk.ams.trace=1", "-manage"], script="sleep 60000\n")
        # The manager in front means the run holds the data root (a fixed wait was too short
        # on a loaded machine).
        if not holder.wait_for("foreground com.zelk.ams.Manager", 300):
            failures.append("the manager beside which -list runs did not come up")
        rc, out = z.run(["-list"], timeout=120, label="-list beside a running manager")
        if rc != 1 or HELD not in out:
            failures.append("-list beside a running runtime: exit %s, %r" % (rc, out))
        holder.proc.kill()
        holder.finish(10)
    print("two_instances_test: %d refusals, %d suites" % (refusals, len(installed)))
    return zelk_runs.verdict("two_instances_test", failures)


if __name__ == "__main__":
    sys.exit(main())
