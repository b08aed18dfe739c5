/*
 * The application manager's door to a MIDlet's protected lifecycle methods and its peer.
 */
package javax.microedition.midlet;

import com.zelk.ams.MidletPeer;

public final class MIDletAccess {
    /** No instances. */
    private MIDletAccess() {
    }

    /** Calls m.startApp(). */
    public static void startApp(MIDlet m) throws MIDletStateChangeException {
        m.startApp();
    }

    /** Calls m.pauseApp(). */
    public static void pauseApp(MIDlet m) {
        m.pauseApp();
    }

    /** Calls m.destroyApp(unconditional). */
    public static void destroyApp(MIDlet m, boolean unconditional) throws MIDletStateChangeException {
        m.destroyApp(unconditional);
    }

    /** The peer of m. */
    public static MidletPeer peerOf(MIDlet m) {
        return m.peer;
    }
}
