/*
 * A MIDlet of the application manager's end-to-end runs whose startApp never returns, so that
 * the exit key's end of a run cannot wait for it.
 */
package zelk.amssuite;

import javax.microedition.midlet.MIDlet;

public class StuckMidlet extends MIDlet {
    protected void startApp() {
        System.out.println("suite: startApp stuck");
        for (;;) {
            try {
                Thread.sleep(1000);
            } catch (InterruptedException e) {
                // still stuck
            }
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("suite: destroyApp " + unconditional);
    }
}
