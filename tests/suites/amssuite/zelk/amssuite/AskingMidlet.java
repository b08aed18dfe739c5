/*
 * A MIDlet of the application manager's end-to-end runs whose startApp opens an http
 * connection before it shows anything, so that a suite without a decision for network access
 * is asked while startApp runs; it reports the outcome and then shows a Canvas.
 */
package zelk.amssuite;

import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class AskingMidlet extends MIDlet {
    private final Canvas canvas = new Canvas() {
        protected void paint(Graphics g) {
            g.setColor(0x33AA66);
            g.fillRect(0, 0, getWidth(), getHeight());
        }
    };

    protected void startApp() {
        System.out.println("suite: startApp asks");
        try {
            Connection c = Connector.open("http://127.0.0.1:9/");
            System.out.println("suite: permission granted");
            c.close();
        } catch (SecurityException e) {
            System.out.println("suite: permission denied " + e.getMessage());
        } catch (Exception e) {
            System.out.println("suite: permission granted (" + e.getClass().getName() + ")");
        }
        Display.getDisplay(this).setCurrent(canvas);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("suite: destroyApp " + unconditional);
    }
}
