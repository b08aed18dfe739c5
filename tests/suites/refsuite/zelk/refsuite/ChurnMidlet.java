/*
 * A MIDlet that makes weak references to an object it keeps and drops them at once, as code
 * that registers a listener weakly each frame does: far more of them than the heap holds at
 * once, so the runtime must let dropped references go although their referent lives. One
 * line, then the MIDlet ends itself.
 */
package zelk.refsuite;

import java.lang.ref.WeakReference;
import javax.microedition.midlet.MIDlet;

public class ChurnMidlet extends MIDlet {
    /** References made: at 32 bytes each, half again the largest heap. */
    static final int COUNT = 400000;

    protected void startApp() {
        int[] anchor = new int[] {42};
        WeakReference last = null;
        int made = 0;
        try {
            for (; made < COUNT; made++) {
                last = new WeakReference(anchor);
            }
            System.out.println("churn: " + made + " references to a held object made and dropped"
                + (last.get() == anchor ? ", the last one still holds it" : ", the last one lost it"));
        } catch (OutOfMemoryError e) {
            last = null;
            System.out.println("churn: out of memory after " + made + " references");
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
