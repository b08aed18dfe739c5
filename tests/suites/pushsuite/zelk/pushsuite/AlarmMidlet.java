/*
 * A MIDlet of the push runs that sets an alarm for WokenMidlet of its suite a few seconds
 * ahead and then waits in front.
 */
package zelk.pushsuite;

import javax.microedition.io.PushRegistry;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.midlet.MIDlet;

public class AlarmMidlet extends MIDlet implements Runnable {
    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Form("Alarm"));
        new Thread(this).start();
    }

    public void run() {
        try {
            long previous = PushRegistry.registerAlarm("zelk.pushsuite.WokenMidlet", System.currentTimeMillis() + 4000);
            System.out.println("pushsuite: alarm set, previous " + previous);
        } catch (Throwable t) {
            System.out.println("pushsuite: alarm failed " + t);
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("pushsuite: alarm midlet ends");
    }
}
