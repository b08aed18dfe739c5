/*
 * The test image's stand-in for the scheduler's calls into a MIDlet: its lifecycle methods
 * are protected, so a start class that plays the scheduler reaches them from this package.
 */
package javax.microedition.midlet;

public final class MidletDriver {
    /** No instances. */
    private MidletDriver() {
    }

    /** Calls m.startApp(). */
    public static void start(MIDlet m) throws MIDletStateChangeException {
        m.startApp();
    }

    /** Calls m.pauseApp(). */
    public static void pause(MIDlet m) {
        m.pauseApp();
    }

    /** Calls m.destroyApp(unconditional). */
    public static void destroy(MIDlet m, boolean unconditional) throws MIDletStateChangeException {
        m.destroyApp(unconditional);
    }
}
