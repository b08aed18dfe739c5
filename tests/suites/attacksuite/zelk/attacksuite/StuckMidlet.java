/*
 * A MIDlet of the attack suite whose startApp or destroyApp never returns, spinning or
 * sleeping, as its subclass says ("start-spin", "start-sleep", "destroy-spin",
 * "destroy-sleep"). A MIDlet stuck in destroyApp first shows a Form, so the exit key finds it
 * in front.
 */
package zelk.attacksuite;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.midlet.MIDlet;

public abstract class StuckMidlet extends MIDlet {
    /** Keeps a spinning loop from being seen as dead code. */
    static volatile int spins;

    /** Where and how the MIDlet sticks. */
    private final String mode;

    protected StuckMidlet(String mode) {
        this.mode = mode;
    }

    protected void startApp() {
        System.out.println("stuck: startApp " + mode);
        if (mode.startsWith("start-")) {
            stick(mode);
        }
        Display.getDisplay(this).setCurrent(new Form("Stuck"));
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("stuck: destroyApp " + mode);
        if (mode.startsWith("destroy-")) {
            stick(mode);
        }
    }

    /** Never returns: a busy loop or an endless sleep. */
    static void stick(String mode) {
        System.out.println("stuck: stuck now");
        for (;;) {
            if (mode.endsWith("spin")) {
                spins++;
            } else {
                try {
                    Thread.sleep(1000);
                } catch (InterruptedException e) {
                    // sleeps on
                }
            }
        }
    }
}
