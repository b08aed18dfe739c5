/*
 * The attack suite's MIDlet whose startApp sleeps for ever.
 */
package zelk.attacksuite;

public class StartSleepMidlet extends StuckMidlet {
    public StartSleepMidlet() {
        super("start-sleep");
    }
}
