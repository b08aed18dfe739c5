/*
 * The LCDUI event thread of one Display. It takes the event words the system dispatcher
 * forwards while the Display is in the foreground, runs the one posted Runnable (the
 * Display's switch runner, which runs the serial calls and native UI events), and fires timed
 * tasks. Time runs in 32-bit ticks of 65,536 microseconds compared by signed difference.
 */
package com.zelk.midp.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.MIDPToolkit;
import com.zelk.system.EventWordFormat;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.LcduiAccess;

public class UiEventLoop extends UiEventSource {
    /** The system words' codes (subtype and type, EventWordFormat): private message, callback, UI timer. */
    private static final int PRIVATE_MESSAGE_CODE =
        (EventWordFormat.SYSTEM_PRIVATE_MESSAGE << EventWordFormat.VALUE_SHIFT) | EventWordFormat.TYPE_SYSTEM;
    private static final int CALLBACK_CODE =
        (EventWordFormat.SYSTEM_CALLBACK << EventWordFormat.VALUE_SHIFT) | EventWordFormat.TYPE_SYSTEM;
    private static final int UI_TIMER_CODE =
        (EventWordFormat.SYSTEM_UI_TIMER << EventWordFormat.VALUE_SHIFT) | EventWordFormat.TYPE_SYSTEM;
    /** The private-message words that suspend and resume the VM. */
    private static final int SUSPEND_VM_WORD =
        (EventWordFormat.PRIVATE_SUSPEND_VM << EventWordFormat.PRIVATE_ARGUMENT_SHIFT) | PRIVATE_MESSAGE_CODE;
    private static final int RESUME_VM_WORD =
        (EventWordFormat.PRIVATE_RESUME_VM << EventWordFormat.PRIVATE_ARGUMENT_SHIFT) | PRIVATE_MESSAGE_CODE;
    /** The real clock: the platform's milliseconds as microseconds. */
    private static final UiClock SYSTEM_CLOCK = new UiClock() {
        public long micros() {
            return System.currentTimeMillis() * 1000L;
        }
    };
    private static UiClock clock = SYSTEM_CLOCK;

    final MIDPToolkit toolkit;
    Runnable posted;
    private Thread thread;
    private boolean stopped;

    /** A loop with its queue, no tasks, and the registered toolkit. */
    public UiEventLoop() {
        super();
        toolkit = MIDPToolkit.getToolkit();
    }

    /** Puts a clock in place of the platform's (null restores it); for tests. */
    public static synchronized void setClock(UiClock c) {
        clock = c == null ? SYSTEM_CLOCK : c;
    }

    /** The current tick: microseconds shifted right by 16, cut to 32 bits. */
    public static int currentTick() {
        UiClock c;
        synchronized (UiEventLoop.class) {
            c = clock;
        }
        return (int) (c.micros() >> 16);
    }

    /** Starts the loop's thread (once). */
    public synchronized void start() {
        if (thread == null && !stopped) {
            thread = new Thread(this);
            thread.start();
        }
    }

    /** Ends the loop's thread after its current pass; a stopped loop does not start again. */
    public void stop() {
        synchronized (this) {
            stopped = true;
        }
        queue.signal();
    }

    /** Whether the loop's thread has been started and not stopped. */
    public synchronized boolean isRunning() {
        return thread != null && !stopped;
    }

    /** Wakes the loop to run the posted Runnable. */
    public void wake() {
        if (!wakePending) {
            wakePending = true;
            queue.signal();
            Thread.yield();
        }
    }

    /** Stores r in the post slot (replacing what is there) and wakes the loop. */
    public void post(Runnable r) {
        if (r == null) {
            throw new NullPointerException();
        }
        synchronized (this) {
            posted = r;
        }
        wake();
    }

    /** A task running r after delayMs milliseconds, and every delayMs again when repeat is set. */
    public synchronized TimedTask schedule(Runnable r, int delayMs, boolean repeat) {
        if (delayMs < 0) {
            throw new IllegalArgumentException();
        }
        int ticks = delayMs >> 6;
        if (ticks < 1) {
            ticks = 1;
        }
        TimedTask t = new TimedTask(r, delayMs, ticks, repeat, currentTick());
        t.next = tasks;
        tasks = t;
        if (nextDeadline - t.deadline > 0) {
            nextDeadline = t.deadline;
            queue.signal();
        }
        return t;
    }

    /** schedule, with a handle for callers outside the loop. */
    public UiTimerHandle scheduleTask(Runnable r, int delayMs, boolean repeat) {
        return new UiTimerHandle(schedule(r, delayMs, repeat), r);
    }

    /** The Display came to the foreground: forwarded words come here, and posts run. */
    public void attachToDispatcher() {
        toolkit.getDispatcher().setForwardQueue(queue);
        foreground = true;
        wake();
    }

    /** The Display went to the background: forwarding stops, posts wait. */
    public void detachFromDispatcher() {
        foreground = false;
        toolkit.getDispatcher().setForwardQueue(null);
    }

    public void run() {
        int now = currentTick();
        boolean tasksDue = true;
        while (true) {
            synchronized (this) {
                if (stopped) {
                    return;
                }
            }
            if (tasksDue && nextDeadline - now <= 0) {
                runDueTasks(now);
            }
            tasksDue = true;
            for (int i = 0; i < 10; i++) {
                int word = queue.next();
                if (word == -1) {
                    break;
                }
                handleEventWord(word);
            }
            if (wakePending) {
                wakePending = false;
                if (foreground) {
                    runPosted();
                }
            }
            now = currentTick();
            int rem = nextDeadline - now;
            if (rem <= 0) {
                Thread.yield();
                continue;
            }
            if ((wakePending || !queue.isEmpty()) && foreground) {
                Thread.yield();
                tasksDue = false;
                continue;
            }
            waitTicks = tasks == null ? 0 : rem;
            if (queue.isEmpty()) {
                queue.waitForSignal((long) waitTicks << 16);
            }
            now = currentTick();
        }
    }

    /** Takes the post slot and runs what it held (an empty slot runs nothing). */
    private void runPosted() {
        Runnable r;
        synchronized (this) {
            r = posted;
            posted = null;
        }
        if (r == null) {
            return;
        }
        try {
            r.run();
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportEventThreadException(t, toolkit, this);
        }
    }

    /**
     * Fires the tasks due at now; the survivors stay ahead of the tasks scheduled meanwhile.
     * A task that throws is reported and dropped; the others carry on.
     */
    void runDueTasks(int now) {
        TimedTask list;
        int next = now + 0x7FFFFFFF;
        synchronized (this) {
            if (tasks == null) {
                return;
            }
            nextDeadline = next;
            list = tasks;
            tasks = null;
        }
        TimedTask head = null;
        TimedTask tail = null;
        for (TimedTask t = list; t != null;) {
            TimedTask following = t.next;
            t.next = null;
            boolean stays = true;
            if (t.deadline - now <= 0) {
                try {
                    stays = t.fire(now);
                } catch (Throwable e) {
                    UncaughtExceptionListeners.reportEventThreadException(e, toolkit, this);
                    stays = false;
                }
            }
            if (stays) {
                if (tail == null) {
                    head = t;
                } else {
                    tail.next = t;
                }
                tail = t;
                if (t.deadline - next < 0) {
                    next = t.deadline;
                }
            }
            t = following;
        }
        synchronized (this) {
            if (nextDeadline - next > 0) {
                nextDeadline = next;
            }
            if (tail != null) {
                tail.next = tasks;
                tasks = head;
            }
        }
    }

    /**
     * One forwarded event word; false only for the dispatcher's stop word. A word of a type
     * with no handler fails like a throw: failures are printed and passed over.
     */
    public boolean handleEventWord(int word) {
        try {
            switch (word & EventWordFormat.TYPE_MASK) {
                case EventWordFormat.TYPE_POINTER_DRAGGED:
                case EventWordFormat.TYPE_POINTER_PRESSED:
                case EventWordFormat.TYPE_POINTER_RELEASED:
                case EventWordFormat.TYPE_KEY_PRESSED:
                case EventWordFormat.TYPE_KEY_RELEASED:
                case EventWordFormat.TYPE_CHARACTER_OTHER:
                case EventWordFormat.TYPE_CHARACTER:
                    return true;
                case EventWordFormat.TYPE_DISPATCHER_STOP:
                    return false;
                case EventWordFormat.TYPE_SYSTEM:
                    systemWord(word);
                    return true;
                case EventWordFormat.TYPE_FURTHER_QUIET:
                    return true;
                default:
                    throw new NullPointerException();
            }
        } catch (Throwable t) {
            System.out.println("Handling event " + word + " threw " + t);
            t.printStackTrace();
            return true;
        }
    }

    /** A system word: scheduler words, registry callbacks, the deferred blit. */
    private void systemWord(int word) {
        int code = word & EventWordFormat.SYSTEM_CODE_MASK;
        if (code == PRIVATE_MESSAGE_CODE) {
            SchedulerHook s = LcduiHooks.scheduler();
            if (s == null) {
                return;
            }
            if (word == PRIVATE_MESSAGE_CODE) {
                s.showSystemKeyPrompt();
            } else if (word == SUSPEND_VM_WORD) {
                s.suspendVm();
            } else if (word == RESUME_VM_WORD) {
                s.resumeVm();
            }
        } else if (code == CALLBACK_CODE) {
            UiCallbackRegistry.run((word >> EventWordFormat.CALLBACK_SHIFT) & EventWordFormat.CALLBACK_INDEX_MASK);
        } else if (code == UI_TIMER_CODE) {
            Display d = LcduiAccess.getForegroundDisplay();
            if (d != null) {
                LcduiAccess.refreshDisplay(d);
            }
        }
    }
}
