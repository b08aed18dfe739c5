/* An exception class of the suite. */
package zelk.suitetest;

public class ProbeFailure extends RuntimeException {
    /** The number carried. */
    final int value;

    /** A failure carrying value. */
    ProbeFailure(int value) {
        super("probe " + value);
        this.value = value;
    }
}
