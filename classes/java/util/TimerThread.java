/*
 * The thread of a Timer. Other threads hand tasks over through the pending list; this thread
 * alone keeps the queue ordered by due time, sleeps until the first task is due, and ends by
 * itself after 5 seconds without work, when it is cancelled, or when a task throws.
 */
package java.util;

class TimerThread extends Thread {
    /** How long an idle thread waits for work before it ends. */
    private static final long IDLE_MILLIS = 5000;

    /** The first task of the time-ordered queue (this thread only). */
    private TimerTask queue;
    /** Tasks handed over but not yet queued, the latest first (under this thread's monitor). */
    private TimerTask pending;
    /** Set by cancelThread, and when a task's exception ends the thread. */
    private boolean cancelled;
    /** Set when the thread left its loop for want of work. */
    private boolean ended;

    /** A thread not yet started. */
    TimerThread() {
    }

    /** Whether tasks may still be given to this timer: not cancelled and not died of an exception. */
    synchronized boolean isUsable() {
        return !cancelled && (ended || isAlive());
    }

    /**
     * Hands task over and wakes the thread; false when the thread ended for want of work and
     * will not take it; IllegalStateException when the timer is cancelled or dead.
     */
    synchronized boolean addTask(TimerTask task) {
        if (cancelled) {
            throw new IllegalStateException();
        }
        if (ended) {
            return false;
        }
        task.next = pending;
        pending = task;
        notify();
        return true;
    }

    /** Stops the thread: queued and pending tasks never run. */
    synchronized void cancelThread() {
        cancelled = true;
        notify();
    }

    /** Runs due tasks until cancelled, idle for 5 seconds, or a task throws. */
    public void run() {
        boolean normalEnd = false;
        try {
            loop();
            normalEnd = true;
        } finally {
            if (!normalEnd) {
                // A task threw: the exception goes on, and the timer takes no more tasks.
                synchronized (this) {
                    cancelled = true;
                    pending = null;
                }
                queue = null;
            }
        }
    }

    /** The loop of run: waits, takes pending tasks, runs the first due task. */
    private void loop() {
        while (true) {
            TimerTask taken;
            synchronized (this) {
                waitForWork();
                if (cancelled || ended) {
                    return;
                }
                taken = pending;
                pending = null;
            }
            while (taken != null) {
                TimerTask following = taken.next;
                insert(taken);
                taken = following;
            }
            if (queue == null) {
                continue;
            }
            long now = System.currentTimeMillis();
            if (queue.nextTime > now) {
                continue;
            }
            TimerTask task = queue;
            queue = task.next;
            task.next = null;
            if (task.beginRun(now)) {
                task.run();
            }
            if (!task.isCancelled()) {
                insert(task);
            }
        }
    }

    /** Waits (holding the monitor) until the first task is due or work arrives; marks an idle end. */
    private void waitForWork() {
        try {
            if (queue != null) {
                long delay = queue.nextTime - System.currentTimeMillis();
                if (delay > 0 && pending == null && !cancelled) {
                    wait(delay);
                }
            } else if (pending == null && !cancelled) {
                wait(IDLE_MILLIS);
                if (pending == null) {
                    ended = true;
                }
            }
        } catch (InterruptedException e) {
            // Nothing interrupts a timer thread on purpose; the loop looks again.
        }
    }

    /** Puts task into the queue before the first later-or-equal task after the head. */
    private void insert(TimerTask task) {
        if (queue == null || task.nextTime < queue.nextTime) {
            task.next = queue;
            queue = task;
            return;
        }
        TimerTask prev = queue;
        while (prev.next != null && prev.next.nextTime < task.nextTime) {
            prev = prev.next;
        }
        task.next = prev.next;
        prev.next = task;
    }
}
