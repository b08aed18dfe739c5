/*
 * A class whose static initialiser recurses until the stack runs out.
 */
package zelk.initsuite;

public class Overflowing {
    static int value;

    static {
        InitMidlet.runs[2]++;
        value = deeper(0);
    }

    /** Recurses without end. */
    private static int deeper(int depth) {
        return deeper(depth + 1) + 1;
    }

    /** Does nothing: a static call. */
    static void touch() {
    }
}
