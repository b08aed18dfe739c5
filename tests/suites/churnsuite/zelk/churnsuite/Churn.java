/*
 * A MIDlet that makes the runtime keep things beside the Java heap for objects that soon die,
 * then ends itself: exceptions thrown and caught a few frames deep, Throwables made and never
 * thrown, objects each waited on once. The counts are the suite's attributes named after the
 * MIDlet ("Churn-Throws", "Churn-Throwables", "Churn-Waits"; absent is none). Whatever its
 * counts, every run first passes the same small arrays through the whole Java heap, so that
 * runs touch the same heap pages and differ only in what the churn leaves outside it. After the
 * churn a collection runs, and the line it prints ends with the C heap in use then, as the
 * runtime's test builds tell it with their heap report on ("null" otherwise).
 */
package zelk.churnsuite;

import javax.microedition.midlet.MIDlet;

public class Churn extends MIDlet {
    /** Small arrays passed through the Java heap before the churn. */
    private static final int HEAP_PASS = 300000;
    /** The property that says the C heap in use (test builds with the runtime's heap report on). */
    private static final String HEAP_IN_USE = "com.zelk.vm.cHeapInUse";

    /** The churn, one line that says what was done, then the end. */
    protected void startApp() {
        String name = attributePrefix();
        Work.passThroughHeap(HEAP_PASS);
        int caught = Work.throwAndCatch(count(name + "-Throws"));
        int made = Work.makeThrowables(count(name + "-Throwables"));
        int waited = Work.waitOnEach(count(name + "-Waits"));
        System.gc();
        System.out.println("churn " + name + ": " + caught + " caught from " + Work.DEPTH + " frames deep, " + made
                + " throwables made, " + waited + " objects waited on; C heap in use after a collection: "
                + System.getProperty(HEAP_IN_USE));
        notifyDestroyed();
    }

    /** The first word of the attributes that give this MIDlet its counts. */
    protected String attributePrefix() {
        return "Churn";
    }

    /** The suite's attribute as a count; 0 when it is absent or no number. */
    private int count(String key) {
        String v = getAppProperty(key);
        try {
            return v == null ? 0 : Integer.parseInt(v.trim());
        } catch (NumberFormatException e) {
            return 0;
        }
    }

    /** Nothing to pause: the churn runs inside startApp. */
    protected void pauseApp() {
    }

    /** Nothing to give up. */
    protected void destroyApp(boolean unconditional) {
    }
}
