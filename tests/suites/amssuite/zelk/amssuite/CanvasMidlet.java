/*
 * A MIDlet of the application manager's end-to-end runs: a full-screen Canvas in one colour
 * that reports its lifecycle calls and the keys it gets on the console.
 */
package zelk.amssuite;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class CanvasMidlet extends MIDlet {
    private final Canvas canvas = new Canvas() {
        protected void paint(Graphics g) {
            g.setColor(0x3366CC);
            g.fillRect(0, 0, getWidth(), getHeight());
        }

        protected void keyPressed(int key) {
            System.out.println("suite: key " + key);
        }
    };

    protected void startApp() {
        System.out.println("suite: startApp " + getAppProperty("MIDlet-Name"));
        Display.getDisplay(this).setCurrent(canvas);
    }

    protected void pauseApp() {
        System.out.println("suite: pauseApp");
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("suite: destroyApp " + unconditional);
    }
}
