/*
 * The attack suite's MIDlet whose startApp spins for ever.
 */
package zelk.attacksuite;

public class StartSpinMidlet extends StuckMidlet {
    public StartSpinMidlet() {
        super("start-spin");
    }
}
