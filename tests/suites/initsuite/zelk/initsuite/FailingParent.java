/*
 * A superclass whose static initialiser throws; its subclass's initialisation fails with it.
 */
package zelk.initsuite;

public class FailingParent {
    static int parentValue;

    static {
        InitMidlet.parentRuns++;
        if (InitMidlet.parentRuns > 0) {
            throw new IllegalArgumentException("parent");
        }
        parentValue = 1;
    }
}
