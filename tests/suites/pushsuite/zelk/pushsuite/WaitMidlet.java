/*
 * A MIDlet of the push runs that only waits in front with a form, so that a push delivery
 * has a running suite to interrupt.
 */
package zelk.pushsuite;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.midlet.MIDlet;

public class WaitMidlet extends MIDlet {
    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Form("Waiting"));
        System.out.println("pushsuite: waiting");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("pushsuite: wait ends");
    }
}
