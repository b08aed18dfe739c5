/*
 * A MIDlet whose own class cannot be initialised: its static initialiser divides by zero, so
 * the MIDlet fails to start, and the error line must say why.
 */
package zelk.initsuite;

import javax.microedition.midlet.MIDlet;

public class BrokenMidlet extends MIDlet {
    /** Levels the game would have; 0 by a mistake in the suite. */
    static int levels;
    static int perLevel = 100 / levels;

    protected void startApp() {
        System.out.println("broken: started with " + perLevel);
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
