/*
 * A class of the suite built on a class the runtime does not have: its own definition fails,
 * so looking it up by name is met with NoClassDefFoundError, not ClassNotFoundException.
 */
package zelk.refsuite;

import javax.microedition.location.Criteria;

public class Tracker extends Criteria {
    /** The accuracy a walk needs in metres. */
    public Tracker() {
        setHorizontalAccuracy(50);
    }
}
