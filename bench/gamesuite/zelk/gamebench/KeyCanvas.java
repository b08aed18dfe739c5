/*
 * A Canvas whose key handler repaints the whole screen in the other of two colours: the
 * benchmark presses a key and times how long the X window takes to show the new colour.
 */
package zelk.gamebench;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class KeyCanvas extends MIDlet {
    private Screen screen;

    /** Two colours in turn, one more turn a key press. */
    static final class Screen extends Canvas {
        int presses;

        Screen() {
            setFullScreenMode(true);
        }

        protected void paint(Graphics g) {
            g.setColor((presses & 1) == 0 ? 0x000000 : 0xFFFFFF);
            g.fillRect(0, 0, getWidth(), getHeight());
        }

        protected void keyPressed(int key) {
            presses++;
            repaint();
        }
    }

    protected void startApp() {
        if (screen == null) {
            screen = new Screen();
        }
        Display.getDisplay(this).setCurrent(screen);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("presses " + screen.presses);
    }
}
