/*
 * A MIDlet that makes the runtime keep things beside the Java heap for objects that soon die,
 * then ends itself: exceptions thrown and caught a few frames deep, Throwables made and never
 * thrown, objects each waited on once, objects each locked twice over (which gives their locks
 * Monitors), threads made and dropped without being started while a few kept ones start later.
 * The counts are the suite's attributes named after the MIDlet ("Churn-Throws",
 * "Churn-Throwables", "Churn-Waits", "Churn-Locks", "Churn-Unstarted"; absent is none).
 * Whatever its counts, every run first passes the same small arrays through the whole Java
 * heap, so that runs touch the same heap pages and differ only in what the churn leaves
 * outside it.
 *
 * After the churn it shows a Canvas, and measures once that is painted: by then the start's
 * own screen has given way to it in every run, however long the churn took, so that runs
 * differ only in what the churn left. It measures the C heap in use, as the runtime's test
 * builds tell it with their heap report on ("null" otherwise), after a collection while it
 * holds HELD objects whose locks have Monitors, and after a collection once it dropped them,
 * and prints one line with what it did and both figures.
 */
package zelk.churnsuite;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class Churn extends MIDlet {
    /** Small arrays passed through the Java heap before the churn. */
    private static final int HEAP_PASS = 300000;
    /** Objects whose locks' Monitors are held for the first figure. */
    static final int HELD = 5000;
    /** The property that says the C heap in use (test builds with the runtime's heap report on). */
    private static final String HEAP_IN_USE = "com.zelk.vm.cHeapInUse";

    /** What the churn did, said by the measuring line. */
    private String did;
    /** The objects whose Monitors are held while the first figure is taken. */
    private Object[] held;

    /** The churn, then the Canvas whose first paint measures and ends the MIDlet. */
    protected void startApp() {
        if (did != null) {
            return;
        }
        String name = attributePrefix();
        Work.passThroughHeap(HEAP_PASS);
        int caught = Work.throwAndCatch(count(name + "-Throws"));
        int made = Work.makeThrowables(count(name + "-Throwables"));
        int waited = Work.waitOnEach(count(name + "-Waits"));
        int locked = Work.lockEach(count(name + "-Locks"));
        int dropped = count(name + "-Unstarted");
        int ran = Work.dropUnstarted(dropped);
        did = "churn " + name + ": " + caught + " caught from " + Work.DEPTH + " frames deep, " + made
                + " throwables made, " + waited + " objects waited on, " + locked + " locked twice, " + dropped
                + " threads dropped unstarted, " + ran + " kept ones ran";
        Display.getDisplay(this).setCurrent(new Measure());
    }

    /** The two figures after collections, with the HELD Monitors and without; then the end. */
    void measure() {
        held = Work.holdLocks(HELD);
        System.gc();
        String withHeld = System.getProperty(HEAP_IN_USE);
        held = null;
        System.gc();
        System.out.println(did + "; C heap in use after a collection: " + System.getProperty(HEAP_IN_USE) + ", with "
                + HELD + " locks held: " + withHeld);
        notifyDestroyed();
    }

    /** The Canvas whose first paint, once it is shown, measures. */
    private final class Measure extends Canvas {
        /** Whether it measured. */
        private boolean measured;

        /** Measures at the first paint. */
        protected void paint(Graphics g) {
            if (!measured) {
                measured = true;
                measure();
            }
        }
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
