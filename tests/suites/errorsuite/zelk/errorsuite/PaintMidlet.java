/*
 * A MIDlet whose Canvas recurses without end in every paint: the stack overflow must end only
 * that paint, so the event thread still delivers the keys, which the MIDlet prints; the second
 * key ends it.
 */
package zelk.errorsuite;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class PaintMidlet extends MIDlet {
    private int paints;
    private int keys;

    private final Canvas canvas = new Canvas() {
        protected void paint(Graphics g) {
            paints++;
            System.out.println("paint: overflowing paint " + (paints == 1 ? "starts" : "again"));
            deep(g, 0);
        }

        protected void keyPressed(int key) {
            keys++;
            System.out.println("paint: key " + key + " after " + (paints > 0 ? "an overflowing paint" : "no paint"));
            if (keys == 2) {
                notifyDestroyed();
            } else {
                repaint();
            }
        }
    };

    /** Recurses until the stack runs out, drawing on the way. */
    private int deep(Graphics g, int depth) {
        g.setColor(depth);
        return deep(g, depth + 1) + 1;
    }

    protected void startApp() {
        Display.getDisplay(this).setCurrent(canvas);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
