/*
 * One group of in-VM checks; the runner makes each group by name with Class.forName and
 * newInstance and calls run.
 */
package com.zelk.vmtests;

public interface VmTest {
    /** Runs the group's checks into c. */
    void run(Check c) throws Throwable;
}
