/*
 * The application manager's side of one MIDlet: its lifecycle state, checked against the
 * transition table, and the thread that runs startApp, pauseApp and destroyApp in the MIDlet's
 * context without holding the scheduler lock. Every state change happens under the scheduler
 * lock and notifies it.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;
import javax.microedition.midlet.MIDletAccess;
import javax.microedition.midlet.MIDletStateChangeException;

public final class MidletPeer implements Runnable {
    public static final int PAUSED = 0;
    public static final int PAUSE_REQUESTED = 1;
    public static final int PAUSING = 2;
    public static final int DESTROY_REQUESTED = 3;
    public static final int START_REQUESTED = 4;
    public static final int STARTING = 5;
    public static final int ACTIVE = 6;
    public static final int FOREGROUND = 7;
    public static final int CREATED = 8;
    public static final int DESTROYED = 9;

    /** Bit s of row r: state s may follow state r. */
    static final int[] TRANSITIONS = {0x318, 0x24D, 0x219, 0x200, 0x229, 0x24B, 0x28B, 0x24B, 0x219, 0};

    int state;
    int savedState;
    SelectorNode selectorEntry;
    /** Exit-key presses since the last answer. */
    int exitRequests;
    final MIDlet midlet;
    final MIDletMap context;
    final Display display;
    boolean foregroundRequested;
    Thread lifecycleThread;
    /**
     * When the MIDlet must have ended since it was asked to (state 3), in the time of
     * System.currentTimeMillis; 0 while it is not ending.
     */
    long endBy;
    String storageName;

    /** The peer of midlet, registered with the scheduler (which may refuse it). */
    public MidletPeer(MIDlet midlet, Display display) {
        foregroundRequested = false;
        this.midlet = midlet;
        this.display = display;
        context = MIDletMap.currentMidletMap();
        state = CREATED;
        Scheduler.register(this);
    }

    /** Whether the table lets state to follow state from. */
    public static boolean allowed(int from, int to) {
        return from >= 0 && from < TRANSITIONS.length && to >= 0 && to < 10 && (TRANSITIONS[from] & (1 << to)) != 0;
    }

    public Display getDisplay() {
        return display;
    }

    public int getState() {
        return state;
    }

    public String getClassName() {
        return midlet.getClass().getName();
    }

    public String toString() {
        return getClassName();
    }

    /** The selector name of the MIDlet, else its class name. */
    public String getName() {
        return selectorEntry != null && selectorEntry.name != null ? selectorEntry.name : getClassName();
    }

    /** Records the suite's storage name and finds the MIDlet's selector entry. */
    public void setStorageName(String name) {
        storageName = name;
        SelectorNode suite = name == null ? null : SelectorStream.selectorFindSuite(name);
        if (suite != null) {
            selectorEntry = SelectorStream.selectorFindMidlet(suite, getClassName());
        }
    }

    /** Sets the state without the table; the caller holds the scheduler lock. */
    void setState(int s) {
        if (state == s) {
            return;
        }
        Scheduler.note(getClassName() + " " + state + "->" + s);
        state = s;
        if (s == DESTROY_REQUESTED && endBy == 0) {
            // A startApp or destroyApp that never returns must not keep the run alive.
            endBy = System.currentTimeMillis() + Scheduler.END_GRACE_MS;
        }
        if (s < START_REQUESTED || s > CREATED) {
            Scheduler.forgetActive(this);
        }
        if (s == DESTROYED) {
            Scheduler.unregister(this);
        }
    }

    /** Moves to s when the table allows it, starting the lifecycle call s asks for. */
    public boolean transition(int s) {
        synchronized (Scheduler.lock) {
            if (!allowed(state, s)) {
                return false;
            }
            setState(s);
            startLifecycleThread(s);
            Scheduler.lock.notifyAll();
            return true;
        }
    }

    /** Starts the lifecycle thread for states 1, 3 and 4 when none runs; under the lock. */
    private void startLifecycleThread(int s) {
        if ((s == PAUSE_REQUESTED || s == START_REQUESTED || s == DESTROY_REQUESTED) && lifecycleThread == null) {
            MIDletMap saved = MIDletMap.currentMidletMap();
            MIDletMap.setCurrentMidletMap(context);
            try {
                lifecycleThread = new Thread(this);
            } finally {
                MIDletMap.setCurrentMidletMap(saved);
            }
            lifecycleThread.start();
        }
    }

    /** The MIDlet ended itself: state 9 at once. */
    public void destroyed() {
        synchronized (Scheduler.lock) {
            if (state != DESTROYED) {
                Scheduler.note(getClassName() + " " + state + "->9");
                state = DESTROYED;
                Scheduler.forgetActive(this);
                Scheduler.unregister(this);
                Scheduler.lock.notifyAll();
            }
        }
    }

    /** The lifecycle thread: one call, then the state it leads to. */
    public void run() {
        int s;
        synchronized (Scheduler.lock) {
            if (state == START_REQUESTED) {
                setState(STARTING);
            } else if (state == PAUSE_REQUESTED) {
                setState(PAUSING);
            }
            s = state;
            if (s != STARTING && s != PAUSING && s != DESTROY_REQUESTED) {
                lifecycleThread = null;
                return;
            }
        }
        MIDletMap saved = MIDletMap.currentMidletMap();
        MIDletMap.setCurrentMidletMap(context);
        int next;
        boolean failed = false;
        try {
            if (s == STARTING) {
                next = ACTIVE;
                MIDletAccess.startApp(midlet);
            } else if (s == PAUSING) {
                next = PAUSED;
                MIDletAccess.pauseApp(midlet);
            } else {
                // A destroyApp that fails still ends the MIDlet: from state 3 only 9 may follow.
                next = DESTROYED;
                MIDletAccess.destroyApp(midlet, true);
            }
        } catch (MIDletStateChangeException e) {
            MIDletMap.setCurrentMidletMap(saved);
            if (s == STARTING) {
                next = PAUSED;
            } else {
                failed = true;
                next = s == DESTROY_REQUESTED ? DESTROYED : DESTROY_REQUESTED;
            }
        } catch (Throwable t) {
            MIDletMap.setCurrentMidletMap(saved);
            failed = true;
            next = s == DESTROY_REQUESTED ? DESTROYED : DESTROY_REQUESTED;
            boolean ending;
            synchronized (Scheduler.lock) {
                ending = state == DESTROY_REQUESTED && s != DESTROY_REQUESTED;
            }
            // A call cut short because the MIDlet is being ended is no failure to report.
            if ((s == STARTING || s == PAUSING) && !ending && !"manager_".equals(storageName)) {
                Scheduler.reportFailure(AmsText.get(49),
                        AmsText.get(146, new String[] {getName(), Scheduler.describeFailure(t)}));
            }
        }
        MIDletMap.setCurrentMidletMap(saved);
        synchronized (Scheduler.lock) {
            lifecycleThread = null;
            if (state == DESTROY_REQUESTED && s != DESTROY_REQUESTED) {
                // Ended while the call ran: destroyApp follows whatever the call did.
                startLifecycleThread(state);
            } else if (failed || state == s) {
                if (!allowed(state, next) && next == DESTROYED) {
                    setState(DESTROYED);
                    Scheduler.lock.notifyAll();
                } else {
                    transition(next);
                }
                if (next == ACTIVE && foregroundRequested) {
                    Scheduler.yieldForegroundTo(this);
                }
            } else {
                startLifecycleThread(state);
            }
            Scheduler.lock.notifyAll();
        }
    }
}
