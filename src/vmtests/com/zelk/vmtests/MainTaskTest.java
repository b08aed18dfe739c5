/*
 * The main task and its thread: the start class runs on a real java.lang.Thread at priority
 * 5 whose methods all work (name, priority, interrupt, isAlive), threads it starts inherit
 * its priority and see themselves as current, and the task holds the start arguments (never
 * null) and its signal event. An exception that ends a thread goes to the run wrapper when
 * one is installed.
 */
package com.zelk.vmtests;

import com.zelk.system.RunWrapper;
import com.zelk.system.Task;

public final class MainTaskTest implements VmTest {
    /** Records what Thread.currentThread answers inside a started thread. */
    static final class Seen extends Thread {
        Thread current;
        int priority;

        public void run() {
            current = Thread.currentThread();
            priority = current.getPriority();
        }
    }

    /** Keeps the exceptions reported to it. */
    static final class Wrapper implements RunWrapper {
        Throwable reported;
        int count;

        public void onUncaughtException(Throwable t) {
            reported = t;
            count++;
        }
    }

    public void run(Check c) throws InterruptedException {
        Thread main = Thread.currentThread();
        c.that(main != null, "the main thread is a Thread");
        c.that(main == Thread.currentThread(), "currentThread answers the same object");
        c.equal(Task.MAIN_PRIORITY, main.getPriority(), "main thread priority");
        c.that(main.isAlive(), "the main thread is alive");
        c.that(main.getName() != null && main.getName().startsWith("Thread-"), "main thread name " + main.getName());
        c.that(main.toString().startsWith("Thread[" + main.getName() + ",5,"), "main thread text " + main);
        c.that(Thread.activeCount() >= 1, "the main thread counts as active");

        Seen s = new Seen();
        c.equal(5, s.getPriority(), "a new thread inherits the main thread's priority");
        s.start();
        s.join();
        c.that(s.current == s, "a started thread is its own current thread");
        c.equal(5, s.priority, "its priority as seen by itself");
        c.that(Thread.currentThread() == main, "back on the main thread");

        // An interrupt of the main thread by itself ends its next sleep at once.
        main.interrupt();
        boolean interrupted = false;
        try {
            Thread.sleep(10000);
        } catch (InterruptedException e) {
            interrupted = true;
        }
        c.that(interrupted, "a pending interrupt ends the main thread's sleep");

        main.setPriority(Thread.MAX_PRIORITY);
        c.equal(Thread.MAX_PRIORITY, main.getPriority(), "the main thread's priority can change");
        main.setPriority(Task.MAIN_PRIORITY);

        Wrapper w = new Wrapper();
        final IllegalStateException thrown = new IllegalStateException("escapes the thread");
        Task.setRunWrapper(w);
        Thread t = new Thread() {
            public void run() {
                throw thrown;
            }
        };
        t.start();
        t.join();
        Task.setRunWrapper(null);
        c.that(w.reported == thrown && w.count == 1, "the run wrapper gets the exception that ended a thread");
        c.that(!t.isAlive(), "the thread ended");

        Task task = Task.current();
        c.that(task != null, "the main task exists");
        c.that(task != null && task.arguments() != null, "the start arguments are never null");
        c.that(task != null && task.signalEvent() != null, "the task has its signal event");
    }
}
