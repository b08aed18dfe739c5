/*
 * A GameCanvas game that changes a 60x60 box each frame and flushes the whole buffer (the
 * common way: draw into the buffer, flushGraphics()), at the frame period its subclass names;
 * or the whole screen each frame, with or without the flush.
 */
package zelk.gamebench;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.midlet.MIDlet;

public class BoxGame extends MIDlet {
    private final int period;
    private final boolean wholeScreen;
    private final boolean flush;
    private Frames loop;

    public BoxGame() {
        this(40, false, true);
    }

    BoxGame(int period, boolean wholeScreen, boolean flush) {
        this.period = period;
        this.wholeScreen = wholeScreen;
        this.flush = flush;
    }

    /** The game's screen: a GameCanvas drawn by the frame loop. */
    final class Screen extends GameCanvas {
        final Graphics g;

        Screen() {
            super(true);
            setFullScreenMode(true);
            g = getGraphics();
        }

        void draw(int n) {
            g.setColor(Frames.colour(n));
            if (wholeScreen) {
                g.fillRect(0, 0, getWidth(), getHeight());
            } else {
                g.fillRect(Frames.BOX_X, Frames.BOX_Y, Frames.BOX, Frames.BOX);
            }
            if (flush) {
                flushGraphics();
            }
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
                s.draw(n);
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
