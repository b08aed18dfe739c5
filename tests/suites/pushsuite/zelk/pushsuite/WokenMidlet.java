/*
 * The MIDlet an alarm starts: it reports that it runs and ends.
 */
package zelk.pushsuite;

import javax.microedition.midlet.MIDlet;

public class WokenMidlet extends MIDlet {
    protected void startApp() {
        System.out.println("pushsuite: woken " + getAppProperty("MIDlet-Name"));
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
