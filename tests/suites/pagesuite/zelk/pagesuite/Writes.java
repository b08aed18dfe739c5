/*
 * A MIDlet that writes fields in tight loops and says how long each loop took: a static of
 * its own class written from its own method (the MIDlet's, then each of the generated loop
 * classes' own in turn, an equal share of the count each), an instance field, and a static of another class. The
 * count is the suite's "Pages-Writes" attribute; the MIDlet prints one line and ends itself. Where compiled code shares a page with the statics it writes, an emulator
 * re-translates that page at every write and the static loops take far longer than the field.
 */
package zelk.pagesuite;

import javax.microedition.midlet.MIDlet;

public class Writes extends MIDlet {
    /** Written by the loop of this class's own method. */
    static int own;
    /** Written by the instance loop. */
    private int field;

    /** The loops, one line, then the end. */
    protected void startApp() {
        int n = Counts.of(this, "Pages-Writes", 20000);
        long t0 = System.currentTimeMillis();
        ownStatic(n);
        long t1 = System.currentTimeMillis();
        int sum = Loops.run(n);
        long t2 = System.currentTimeMillis();
        instanceField(n);
        long t3 = System.currentTimeMillis();
        Counts.otherStatic(n);
        long t4 = System.currentTimeMillis();
        System.out.println("writes " + n + ": own static " + (t1 - t0) + " ms, " + Loops.CLASSES
                + " classes' statics " + (t2 - t1) + " ms, field " + (t3 - t2) + " ms, other class's static "
                + (t4 - t3) + " ms, sum " + (own + field + sum));
        notifyDestroyed();
    }

    /** n writes of this class's own static. */
    private static void ownStatic(int n) {
        for (int i = 0; i < n; i++) {
            own++;
        }
    }

    /** n writes of an instance field. */
    private void instanceField(int n) {
        for (int i = 0; i < n; i++) {
            field++;
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
