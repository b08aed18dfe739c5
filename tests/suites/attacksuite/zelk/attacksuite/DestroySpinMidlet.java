/*
 * The attack suite's MIDlet whose destroyApp spins for ever.
 */
package zelk.attacksuite;

public class DestroySpinMidlet extends StuckMidlet {
    public DestroySpinMidlet() {
        super("destroy-spin");
    }
}
