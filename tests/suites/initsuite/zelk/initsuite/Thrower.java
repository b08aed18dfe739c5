/*
 * A class whose static initialiser throws an exception that is not an Error.
 */
package zelk.initsuite;

public class Thrower {
    static int value;

    static {
        InitMidlet.runs[0]++;
        if (InitMidlet.runs[0] > 0) {
            throw new IllegalStateException("thrower");
        }
        value = 1;
    }

    /** Does nothing: a static call. */
    static void touch() {
    }
}
