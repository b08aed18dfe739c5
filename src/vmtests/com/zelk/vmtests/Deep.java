/*
 * A class whose constructor recurses as deep as it is told, for the check that a constructor
 * run by newInstance may use as much stack as any other method.
 */
package com.zelk.vmtests;

public final class Deep {
    /** How deep the next instance recurses (newInstance passes no arguments). */
    static int wanted;
    /** The depth the constructor reached. */
    int reached;

    /** Recurses wanted calls deep. */
    public Deep() {
        reached = down(wanted);
    }

    /** n calls deep, each frame kept until the one below returns. */
    private int down(int n) {
        if (n == 0) {
            return 0;
        }
        int below = down(n - 1);
        return below + 1;
    }
}
