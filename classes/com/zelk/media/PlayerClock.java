/* The thread behind StopTimeControl: stops a started player when its stop time is reached. */
package com.zelk.media;

import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;

final class PlayerClock implements PlayerListener, Runnable {
    Thread thread;
    long stopTime;
    final CoreBasicPlayer player;
    boolean armed;

    /** A clock of player, registered as its listener. */
    PlayerClock(CoreBasicPlayer player) {
        this.player = player;
        player.addPlayerListener(this);
    }

    void setStopTime(long t) {
        armed = true;
        stopTime = t;
        if (!ensureThread() && hasExpired()) {
            fire();
        }
    }

    long getStopTime() {
        return stopTime;
    }

    void cancel() {
        disarm();
        player.removePlayerListener(this);
    }

    public void playerUpdate(Player p, String event, Object data) {
        if (event == STARTED) {
            ensureThread();
        } else if (event == STOPPED || event == END_OF_MEDIA || event == CLOSED) {
            disarm();
        }
    }

    /** Armed, started, and the stop time lies before the end. */
    private boolean runnable() {
        if (!armed || player.getState() != Player.STARTED) {
            return false;
        }
        long d = player.getDuration();
        return d == -1 || stopTime < d;
    }

    boolean hasExpired() {
        if (!runnable()) {
            return false;
        }
        long m = player.getMediaTime();
        // Read by whoever compares a player's console output line by line; nothing inside relies on it.
        System.out.println("hasExpired? m=" + m);
        return stopTime - m < 1000;
    }

    boolean ensureThread() {
        if (!runnable()) {
            return false;
        }
        synchronized (this) {
            if (thread == null) {
                thread = new Thread(this);
                thread.start();
            }
            notifyAll();
        }
        return true;
    }

    void disarm() {
        armed = false;
        synchronized (this) {
            notifyAll();
        }
    }

    void fire() {
        if (armed) {
            player.stopTimeActioned();
        }
    }

    public synchronized void run() {
        try {
            while (armed) {
                long m = player.getMediaTime();
                long delta = stopTime - m;
                if (delta >= 1000) {
                    long w = delta / 1000;
                    long t0 = System.currentTimeMillis();
                    try {
                        wait(w);
                    } catch (InterruptedException e) {
                        // checked below
                    }
                    long late = System.currentTimeMillis() - t0 - w;
                    if (late >= 1000) {
                        System.out.println("WARNING: Thread was awaked too late: " + late);
                    }
                }
                if (hasExpired()) {
                    fire();
                    break;
                }
                if (!runnable()) {
                    break;
                }
            }
        } finally {
            thread = null;
        }
    }
}
