/*
 * The frames of BoxGame on a plain Canvas: each frame asks for a repaint of the 60x60 box and
 * waits for it (repaint, serviceRepaints), and the paint fills the box.
 */
package zelk.gamebench;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class BoxCanvas extends MIDlet {
    private final int period;
    private Frames loop;

    public BoxCanvas() {
        this(40);
    }

    BoxCanvas(int period) {
        this.period = period;
    }

    /** The box painted in the colour of the frame being made. */
    static final class Screen extends Canvas {
        volatile int frame;

        Screen() {
            setFullScreenMode(true);
        }

        protected void paint(Graphics g) {
            g.setColor(Frames.colour(frame));
            g.fillRect(Frames.BOX_X, Frames.BOX_Y, Frames.BOX, Frames.BOX);
        }
    }

    protected void startApp() {
        if (loop != null) {
            return;
        }
        final Screen s = new Screen();
        Display.getDisplay(this).setCurrent(s);
        loop = new Frames(period) {
            void frame(int n) {
                s.frame = n;
                s.repaint(Frames.BOX_X, Frames.BOX_Y, Frames.BOX, Frames.BOX);
                s.serviceRepaints();
            }
        };
        loop.start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        if (loop != null) {
            loop.stop(this);
        }
    }
}
