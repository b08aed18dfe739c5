/*
 * A MIDlet of the platform end-to-end runs: a Canvas with two commands on the soft keys that
 * reports the display's colours and its own size on the console whenever it changes, and asks
 * for screen rotations: the key 1 turns to 90 degrees, the key 3 back to 0, through
 * platformRequest. The run reads the screen back.
 */
package zelk.platformsuite;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class ScreenMidlet extends MIDlet {
    /** The Canvas's colour. */
    static final int BACKGROUND = 0x3060C0;

    private final Screen screen = new Screen();

    /** The Canvas: fills itself and reports each new size once. */
    final class Screen extends Canvas {
        private int shownWidth = -1;
        private int shownHeight = -1;

        protected void paint(Graphics g) {
            int w = getWidth();
            int h = getHeight();
            if (w != shownWidth || h != shownHeight) {
                shownWidth = w;
                shownHeight = h;
                System.out.println("screen: canvas " + w + "x" + h);
            }
            g.setColor(BACKGROUND);
            g.fillRect(0, 0, w, h);
        }

        protected void sizeChanged(int w, int h) {
            System.out.println("screen: size changed " + w + "x" + h);
            repaint();
        }

        protected void keyPressed(int key) {
            if (key == KEY_NUM1) {
                request("ScreenRotate:90");
            } else if (key == KEY_NUM3) {
                request("ScreenRotate:0");
            }
        }
    }

    /** A platform request and its answer on the console. */
    void request(String url) {
        try {
            System.out.println("screen: request " + url + " " + platformRequest(url));
        } catch (Exception e) {
            System.out.println("screen: request " + url + " failed " + e);
        }
    }

    protected void startApp() {
        Display d = Display.getDisplay(this);
        System.out.println("screen: colors " + d.numColors() + " alpha " + d.numAlphaLevels() + " color " + d.isColor());
        screen.addCommand(new Command("Back", Command.BACK, 1));
        screen.addCommand(new Command("Menu", Command.SCREEN, 1));
        d.setCurrent(screen);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
