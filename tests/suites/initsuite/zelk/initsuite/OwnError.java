/*
 * A class whose static initialiser throws an Error of its own, which its first user must get
 * unchanged.
 */
package zelk.initsuite;

public class OwnError {
    static int value;

    static {
        InitMidlet.runs[1]++;
        if (InitMidlet.runs[1] > 0) {
            throw new Error("own");
        }
        value = 1;
    }

    /** Does nothing: a static call. */
    static void touch() {
    }
}
