/*
 * The in-VM test runner's tally: every check passes or fails by name; a failed check prints
 * its name so that the run's output tells which behaviour broke.
 */
package com.zelk.vmtests;

public final class Check {
    private int passed;
    private int failed;
    private String group = "";

    /** Names the group whose checks follow. */
    void group(String name) {
        group = name;
    }

    /** Counts one check; prints it when it fails. */
    public void that(boolean ok, String what) {
        if (ok) {
            passed++;
        } else {
            failed++;
            System.out.println("FAIL " + group + ": " + what);
        }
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
        failed++;
        System.out.println("FAIL " + group + ": escaped " + t);
    }

    /** The closing line of the run. */
    String summary() {
        return passed + " passed, " + failed + " failed";
    }
}
