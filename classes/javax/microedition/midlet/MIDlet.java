/*
 * The MIDlet base class as far as the user interface needs it: the application manager's
 * lifecycle (its peer, state changes and requests) replaces this stand-in. Until then the
 * requests only record what was asked, for the start class that plays the scheduler.
 */
package javax.microedition.midlet;

public abstract class MIDlet {
    /** Set once notifyDestroyed was called. */
    boolean destroyRequested;
    /** Set once notifyPaused was called and not resumed since. */
    boolean pauseRequested;

    protected MIDlet() {
    }

    protected abstract void startApp() throws MIDletStateChangeException;

    protected abstract void pauseApp();

    protected abstract void destroyApp(boolean unconditional) throws MIDletStateChangeException;

    public final void notifyDestroyed() {
        destroyRequested = true;
    }

    public final void notifyPaused() {
        pauseRequested = true;
    }

    public final String getAppProperty(String key) {
        return null;
    }

    public final void resumeRequest() {
        pauseRequested = false;
    }

    public final boolean platformRequest(String url) {
        return false;
    }

    public final int checkPermission(String permission) {
        return 1;
    }
}
