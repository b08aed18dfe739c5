/*
 * The suite's counts from its attributes, and a loop that writes a static of another class.
 */
package zelk.pagesuite;

import javax.microedition.midlet.MIDlet;

final class Counts {
    /** Static operations only. */
    private Counts() {
    }

    /** The attribute key of the suite as a count, else the given one. */
    static int of(MIDlet m, String key, int otherwise) {
        String v = m.getAppProperty(key);
        try {
            return v == null ? otherwise : Integer.parseInt(v.trim());
        } catch (NumberFormatException e) {
            return otherwise;
        }
    }

    /** n writes of a static of another class (the MIDlet's). */
    static void otherStatic(int n) {
        for (int i = 0; i < n; i++) {
            Writes.own++;
        }
    }
}
