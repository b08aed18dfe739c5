/*
 * The Java thread that drains the main event queue: it handles the exit key, player events
 * and orientation changes itself and forwards every other event word to the queue that the
 * current display registered (or drops it when there is none). The word 6 ends the thread.
 * The words' format: EventWordFormat (the table shared with the native encoders).
 */
package com.zelk.system;

public class EventDispatcher implements Runnable {
    /** The event word that ends the dispatcher thread. */
    public static final int STOP = EventWordFormat.TYPE_DISPATCHER_STOP;
    /** The key code of the End key, whose release is the exit key. */
    public static final int EXIT_KEY = EventWordFormat.EXIT_KEY;
    /** The type and subtype of an orientation word (the rotation index above them). */
    private static final int ORIENTATION_WORD =
        (EventWordFormat.SYSTEM_ORIENTATION << EventWordFormat.VALUE_SHIFT) | EventWordFormat.TYPE_SYSTEM;

    private static EventDispatcher dispatcher;
    private static SystemEventSink systemSink;
    private static PlayerEventSink playerSink;

    private final Object toolkit;
    private final NativeEventQueue mainQueue;
    private final int ringAddress;
    private NativeEventQueue forwardQueue;
    private final int exitKey;
    private Thread thread;
    /** The thread took the stop word; guarded by this. */
    private boolean stopped;
    /** How long stop waits for the thread to take the words before the stop word. */
    private static final long STOP_WAIT_MS = 2000;

    /** A dispatcher with a new main queue. */
    private EventDispatcher(Object toolkit) {
        this.toolkit = toolkit;
        mainQueue = (NativeEventQueue) VMRuntime.pin(new NativeEventQueue());
        ringAddress = mainQueue.ringAddress();
        exitKey = EXIT_KEY;
    }

    /** The toolkit's dispatcher, made on first use. */
    public static synchronized EventDispatcher getDispatcher(Object toolkit) {
        if (dispatcher == null) {
            dispatcher = new EventDispatcher(toolkit);
        }
        return dispatcher;
    }

    /** The main queue, or null before the dispatcher exists. */
    public static synchronized NativeEventQueue mainQueue() {
        return dispatcher == null ? null : dispatcher.mainQueue;
    }

    /** Posts an event word into the main queue (dropped when there is none or it is full). */
    public static void postEvent(int word) {
        NativeEventQueue q = mainQueue();
        if (q != null && word != -1) {
            q.push(word);
        }
    }

    /** Installs the application manager's handler of the exit key and of orientation changes. */
    public static synchronized void setSystemEventSink(SystemEventSink sink) {
        systemSink = sink;
    }

    /** Installs the media layer's handler of player events. */
    public static synchronized void setPlayerEventSink(PlayerEventSink sink) {
        playerSink = sink;
    }

    /** Starts the toolkit's dispatcher thread and registers its queue with the native side. */
    public static void start(Object toolkit) {
        EventDispatcher d = getDispatcher(toolkit);
        Thread t = new Thread(d);
        synchronized (d) {
            d.thread = t;
            d.stopped = false;
        }
        t.start();
        d.mainQueue.register();
    }

    /**
     * Unregisters the queue, posts the word that ends the thread and waits (at most
     * STOP_WAIT_MS) until the thread has taken it: the words queued before it are handled while
     * the side still runs, so an exit key among them can still be handed to the next side.
     */
    public static void stop(Object toolkit) {
        EventDispatcher d = getDispatcher(toolkit);
        synchronized (d) {
            NativeEventQueue.unregister();
            d.mainQueue.push(STOP);
            long end = System.currentTimeMillis() + STOP_WAIT_MS;
            while (!d.stopped && d.thread != null && d.thread != Thread.currentThread()
                    && d.thread.isAlive()) {
                long left = end - System.currentTimeMillis();
                if (left <= 0) {
                    break;
                }
                try {
                    d.wait(left);
                } catch (InterruptedException e) {
                    break;
                }
            }
        }
    }

    /** Sets where unhandled words go (null drops them). */
    public synchronized void setForwardQueue(NativeEventQueue queue) {
        forwardQueue = queue;
    }

    /** The thread body: takes words until the stop word. */
    public void run() {
        while (true) {
            int word = mainQueue.next();
            if (word == -1) {
                mainQueue.waitForEvent();
                continue;
            }
            if (word == STOP) {
                synchronized (this) {
                    stopped = true;
                    notifyAll();
                }
                return;
            }
            handle(word);
        }
    }

    /** Handles one word: exit key, player event, orientation; forwards the rest. */
    void handle(int word) {
        int type = word & EventWordFormat.TYPE_MASK;
        if (type == EventWordFormat.TYPE_KEY_RELEASED && (word >> EventWordFormat.VALUE_SHIFT) == exitKey) {
            SystemEventSink s = systemSink;
            if (s != null) {
                s.onExitKey();
            }
            return;
        }
        if (type == EventWordFormat.TYPE_PLAYER) {
            PlayerEventSink p = playerSink;
            if (p != null) {
                p.dispatchPlayerEvent((word >>> EventWordFormat.TASK_SLOT_SHIFT) & 0xf,
                    (word >>> EventWordFormat.TASK_KIND_SHIFT) & 0xf,
                    (word >>> EventWordFormat.VALUE_SHIFT) & EventWordFormat.TASK_VALUE_MASK);
            }
            return;
        }
        if (type == EventWordFormat.TYPE_SYSTEM && (word & EventWordFormat.SYSTEM_CODE_MASK) == ORIENTATION_WORD) {
            SystemEventSink s = systemSink;
            if (s != null) {
                s.setScreenRotation((word >>> EventWordFormat.ORIENTATION_SHIFT) & 3);
            }
            return;
        }
        NativeEventQueue q;
        synchronized (this) {
            q = forwardQueue;
        }
        if (q != null) {
            q.push(word);
        }
    }
}
