/*
 * The runner's own tally: a group that runs no check fails, a group that runs checks counts
 * each one, and a group that throws counts as failed.
 */
package com.zelk.vmtests;

public final class RunnerTest implements VmTest {
    public void run(Check c) {
        Check empty = new Check(true);
        empty.group("Empty");
        empty.endGroup();
        c.equal(1, empty.failedCount(), "a group without checks fails");
        c.equal(0, empty.passedCount(), "and passes nothing");

        Check full = new Check(true);
        full.group("Full");
        full.that(true, "one");
        full.that(true, "two");
        full.endGroup();
        c.equal(0, full.failedCount(), "a group whose checks pass does not fail");
        c.equal(2, full.passedCount(), "each check counts");

        Check thrown = new Check(true);
        thrown.group("Thrown");
        thrown.escaped(new RuntimeException("x"));
        thrown.endGroup();
        c.equal(1, thrown.failedCount(), "an escaped exception is one failure, not two");
    }
}
