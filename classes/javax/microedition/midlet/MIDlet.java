/*
 * The base class of every MIDlet. Its constructor gives the MIDlet its Display and its peer,
 * which registers it with the scheduler (and may refuse it); the lifecycle calls come from the
 * peer's own thread, and the requests a MIDlet makes go to the peer and the scheduler.
 */
package javax.microedition.midlet;

import com.zelk.ams.MIDletMap;
import com.zelk.ams.Main;
import com.zelk.ams.MidletPeer;
import com.zelk.ams.Scheduler;
import javax.microedition.lcdui.Display;

public abstract class MIDlet {
    MidletPeer peer;
    Display display;

    /** Registers the new MIDlet; SecurityException when the scheduler refuses it. */
    protected MIDlet() {
        MIDletMap map = MIDletMap.currentMidletMap();
        if (map == null || map == Main.systemContext || getClass().getName().equals("com.zelk.ams.Dialogue")) {
            map = new MIDletMap(true);
            MIDletMap.setCurrentMidletMap(map);
        }
        if (map.midlet == null) {
            map.midlet = this;
        }
        display = Display.getDisplay(this);
        peer = new MidletPeer(this, display);
    }

    protected abstract void startApp() throws MIDletStateChangeException;

    protected abstract void pauseApp();

    protected abstract void destroyApp(boolean unconditional) throws MIDletStateChangeException;

    /** The MIDlet has ended itself: it leaves the run at once. */
    public final void notifyDestroyed() {
        peer.destroyed();
    }

    /** The MIDlet has paused itself. */
    public final void notifyPaused() {
        peer.transition(MidletPeer.PAUSED);
    }

    /** The MIDlet asks to be started again. */
    public final void resumeRequest() {
        peer.transition(MidletPeer.CREATED);
        Scheduler.tellPlatform(15, 8, Boolean.TRUE);
    }

    /** An attribute of the running suite, or null. */
    public final String getAppProperty(String key) {
        return Scheduler.getAppProperty(key);
    }

    /** Hands url to the platform; true when the MIDlet must exit before it is served. */
    public final boolean platformRequest(String url) throws javax.microedition.io.ConnectionNotFoundException {
        return Scheduler.platformRequest(url);
    }

    /** 1 allowed, 0 denied, -1 the user would be asked; never asks. */
    public final int checkPermission(String permission) {
        return Scheduler.checkPermissionLevel(permission);
    }

    /** The peer (for the application manager). */
    static MidletPeer peerOf(MIDlet m) {
        return m.peer;
    }
}
