/*
 * A class whose own static initialiser never runs: its superclass's fails first.
 */
package zelk.initsuite;

public class FailingChild extends FailingParent {
    static int value;

    static {
        InitMidlet.runs[3]++;
        value = 1;
    }

    /** Does nothing: a static call. */
    static void touch() {
    }
}
