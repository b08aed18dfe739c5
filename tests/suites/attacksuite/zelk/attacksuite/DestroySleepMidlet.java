/*
 * The attack suite's MIDlet whose destroyApp sleeps for ever.
 */
package zelk.attacksuite;

public class DestroySleepMidlet extends StuckMidlet {
    public DestroySleepMidlet() {
        super("destroy-sleep");
    }
}
