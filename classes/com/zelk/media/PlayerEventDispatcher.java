/*
 * Delivers every PlayerListener call on one thread of its own, in posting order, each in the
 * MIDlet context of the player that posted it; the thread ends after a second without events.
 */
package com.zelk.media;

import com.zelk.ams.AmsPlatform;
import com.zelk.ams.MIDletMap;
import java.util.Vector;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;

public final class PlayerEventDispatcher implements Runnable {
    private static PlayerEventDispatcher instance;
    Thread thread;
    final Vector queue = new Vector(20);

    /** The dispatcher, made on first use. */
    public static synchronized PlayerEventDispatcher getInstance() {
        if (instance == null) {
            instance = new PlayerEventDispatcher();
        }
        return instance;
    }

    /** Queues one call and makes sure the thread runs. */
    public synchronized void dispatch(Object player, Object listener, String event, Object data, MIDletMap map) {
        PlayerEventRecord r = new PlayerEventRecord(player, listener, event, data, map);
        queue.addElement(r);
        if (thread != null) {
            notify();
            return;
        }
        try {
            thread = new Thread(this);
            thread.start();
        } catch (OutOfMemoryError e) {
            thread = null;
            queue.removeElement(r);
            throw e;
        }
    }

    /** Whether the delivery thread runs (tests). */
    public synchronized boolean running() {
        return thread != null;
    }

    public void run() {
        while (true) {
            PlayerEventRecord r;
            synchronized (this) {
                if (queue.isEmpty()) {
                    try {
                        wait(1000);
                    } catch (InterruptedException e) {
                        continue;
                    }
                }
                if (queue.isEmpty()) {
                    thread = null;
                    return;
                }
                r = (PlayerEventRecord) queue.elementAt(0);
                queue.removeElementAt(0);
            }
            MIDletMap saved = MIDletMap.currentMidletMap();
            try {
                MIDletMap.setCurrentMidletMap(r.map);
                if (r.player instanceof Player) {
                    ((PlayerListener) r.listener).playerUpdate((Player) r.player, r.event, r.data);
                }
            } catch (Throwable t) {
                try {
                    AmsPlatform.getInstance().onUncaughtException(t);
                } catch (Throwable ignored) {
                    // the hook must not stop delivery
                }
            }
            MIDletMap.setCurrentMidletMap(saved);
        }
    }
}
