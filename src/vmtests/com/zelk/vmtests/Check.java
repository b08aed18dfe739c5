/*
 * The in-VM test runner's tally: every check passes or fails by name; a failed check prints
 * its name so that the run's output tells which behaviour broke. A group that ends without
 * running a single check fails too: it cannot have tested anything.
 */
package com.zelk.vmtests;

public final class Check {
    private int passed;
    private int failed;
    private int groupChecks;
    private String group = "";
    private final boolean quiet;

    /** A tally that prints its failures. */
    Check() {
        this(false);
    }

    /** A tally that prints its failures unless quiet (the runner's own tests). */
    Check(boolean quiet) {
        this.quiet = quiet;
    }

    /** Names the group whose checks follow. */
    void group(String name) {
        group = name;
        groupChecks = 0;
    }

    /** Ends the current group; one that ran no check counts as failed. */
    void endGroup() {
        if (groupChecks == 0) {
            fail("ran no check");
        }
    }

    /** Counts one check; prints it when it fails. */
    public void that(boolean ok, String what) {
        groupChecks++;
        if (ok) {
            passed++;
        } else {
            fail(what);
        }
    }

    /** Counts a failure and prints it. */
    private void fail(String what) {
        failed++;
        if (!quiet) {
            System.out.println("FAIL " + group + ": " + what);
        }
    }

    /** Checks that passed so far. */
    int passedCount() {
        return passed;
    }

    /** Checks that failed so far. */
    int failedCount() {
        return failed;
    }

    /** Checks two ints for equality, printing both on failure. */
    public void equal(int expected, int actual, String what) {
        that(expected == actual, what + " (expected " + expected + ", got " + actual + ")");
    }

    /** Checks two longs for equality, printing both on failure. */
    public void equal(long expected, long actual, String what) {
        that(expected == actual, what + " (expected " + expected + ", got " + actual + ")");
    }

    /** Checks two objects with equals, printing both on failure. */
    public void equal(Object expected, Object actual, String what) {
        that(expected == null ? actual == null : expected.equals(actual),
            what + " (expected " + expected + ", got " + actual + ")");
    }

    /** Counts a group that threw instead of finishing. */
    void escaped(Throwable t) {
        groupChecks++;
        fail("escaped " + t);
    }

    /** The closing line of the run. */
    String summary() {
        return passed + " passed, " + failed + " failed";
    }
}
