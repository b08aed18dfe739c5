/*
 * The churn MIDlet with counts of its own ("Quiet-Throws" and the others, none unless the
 * suite gives them): the run to compare a churning run with, the same code up to the churn.
 */
package zelk.churnsuite;

public class Quiet extends Churn {
    /** Its counts come from the attributes named "Quiet-...". */
    protected String attributePrefix() {
        return "Quiet";
    }
}
