/*
 * A Form MIDlet whose destroyApp never returns: the end of the runtime must not wait for it
 * beyond its grace.
 */
package zelk.closesuite;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.StringItem;
import javax.microedition.midlet.MIDlet;

public class StuckMidlet extends MIDlet {
    /** Shows its Form. */
    protected void startApp() {
        Form form = new Form("Stuck form");
        form.append(new StringItem(null, "this MIDlet never ends"));
        Display.getDisplay(this).setCurrent(form);
        System.out.println("closesuite: stuck startApp");
    }

    /** Nothing to give up. */
    protected void pauseApp() {
    }

    /** Waits for good. */
    protected void destroyApp(boolean unconditional) {
        System.out.println("closesuite: stuck destroyApp " + unconditional);
        Object never = new Object();
        synchronized (never) {
            while (true) {
                try {
                    never.wait();
                } catch (InterruptedException e) {
                    // still waiting
                }
            }
        }
    }
}
