/*
 * A stand-in for the Location API's criteria, only so that the suite compiles: the test leaves
 * it out of the JAR it installs.
 */
package javax.microedition.location;

public class Criteria {
    /** The accuracy asked for in metres. */
    private int accuracy;

    /** Sets the accuracy asked for in metres. */
    public void setHorizontalAccuracy(int metres) {
        accuracy = metres;
    }

    /** The accuracy asked for in metres. */
    public int getHorizontalAccuracy() {
        return accuracy;
    }
}
