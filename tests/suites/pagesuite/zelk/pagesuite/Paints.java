/*
 * A MIDlet whose Canvas counts its paints in a static: it has the Canvas painted as many times
 * as the suite's "Pages-Paints" attribute says (or "Pages-Many-Paints" for the MIDlet
 * ManyPaints), one paint at a time, then prints the count and the time and ends itself.
 */
package zelk.pagesuite;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class Paints extends MIDlet implements Runnable {
    /** The Canvas painted. */
    private final Counted canvas = new Counted();

    /** The attribute that holds this MIDlet's count of paints. */
    String countKey() {
        return "Pages-Paints";
    }

    /** Shows the Canvas and has it painted from a thread of its own. */
    protected void startApp() {
        Display.getDisplay(this).setCurrent(canvas);
        new Thread(this).start();
    }

    /** Paint after paint until the count is reached, then one line and the end. */
    public void run() {
        int n = Counts.of(this, countKey(), 2000);
        Canvas c = canvas;
        long t0 = System.currentTimeMillis();
        while (Counted.painted < n) {
            c.repaint();
            c.serviceRepaints();
            if (!c.isShown()) {
                Thread.yield();
            }
        }
        System.out.println("paints " + Counted.painted + " in " + (System.currentTimeMillis() - t0) + " ms");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    /** A Canvas that counts its paints in a static of its own class. */
    static final class Counted extends Canvas {
        /** Paints so far. */
        static int painted;

        protected void paint(Graphics g) {
            painted++;
            g.setColor((painted & 1) != 0 ? 0x204080 : 0x408020);
            g.fillRect(0, 0, 8, 8);
        }
    }
}
