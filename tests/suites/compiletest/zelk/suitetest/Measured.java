/* An interface of the suite, called through interface blocks. */
package zelk.suitetest;

public interface Measured {
    /** A number that depends on the implementing class. */
    int measure();
}
