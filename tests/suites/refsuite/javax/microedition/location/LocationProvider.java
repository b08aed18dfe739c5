/*
 * A stand-in for the Location API's provider, only so that the suite compiles: the test leaves
 * it out of the JAR it installs, as the runtime has no Location API.
 */
package javax.microedition.location;

public class LocationProvider {
    /** A provider meeting the criteria (never reached on the runtime: the class is missing there). */
    public static LocationProvider getInstance(Criteria criteria) {
        return new LocationProvider();
    }

    /** The provider's state. */
    public int getState() {
        return 1;
    }
}
