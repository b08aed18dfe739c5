/*
 * A MIDlet that sets off chains of first uses of classes from every place a MIDlet's code
 * runs: startApp, a thread of its own, a TimerTask, callSerially and paint, in that order. For
 * each place it prints one line: what the 12-class and 32-class chains gave (their lengths),
 * what the first use of the chain deeper than any stack threw, what a second use of its first
 * class threw, and the value of its last class, which no use reached. Then a class whose
 * initialiser waits on its own class is used by two threads at once; the line says what each
 * read. The MIDlet then ends itself.
 */
package zelk.chainsuite;

import java.util.Timer;
import java.util.TimerTask;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

public class ChainMidlet extends MIDlet implements Runnable {
    /** The places, by the numbers the generated Chains class takes. */
    static final String[] PLACES = {"startApp", "paint", "thread", "timer", "callSerially"};
    static final int APP = 0, PAINT = 1, THREAD = 2, TIMER = 3, SERIAL = 4;

    private final Object lock = new Object();
    /** Places whose line is printed. */
    private int printed;
    private boolean started;
    /** What the second user of Waiter read. */
    private String second;

    /** The class name of t, with its message when it has one. */
    static String describe(Throwable t) {
        String m = t.getMessage();
        return t.getClass().getName() + (m == null ? "" : "(" + m + ")");
    }

    /** The uses of each place, in order: three chains, the deep one, and it again. */
    static final String[] WAYS = {"12", "32", "64", "deep", "again"};

    /** The chains of place p in words. */
    static String chains(int p) {
        StringBuffer b = new StringBuffer("chain ").append(PLACES[p]).append(":");
        for (int way = 0; way < WAYS.length; way++) {
            b.append(way == 0 ? " " : ", ").append(WAYS[way]).append(" -> ");
            try {
                b.append(way == 0 ? Chains.chain12(p) : way == 1 ? Chains.chain32(p)
                    : way == 2 ? Chains.chain64(p) : Chains.chainDeep(p));
            } catch (Throwable t) {
                b.append(way == 3 ? t.getClass().getName() : describe(t));
            }
        }
        return b.append(", last -> ").append(Chains.chainLast(p)).toString();
    }

    /** Prints the line of place p and lets the next place go. */
    void done(int p) {
        String line = chains(p);
        synchronized (lock) {
            System.out.println(line);
            printed++;
            lock.notifyAll();
        }
    }

    /** Waits until n places have printed their lines. */
    private void awaitPrinted(int n) {
        synchronized (lock) {
            while (printed < n) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
        }
    }

    protected void startApp() {
        if (started) {
            return;
        }
        started = true;
        done(APP);
        new Thread(this).start();
    }

    /** The thread of the MIDlet's own: its place, then the others in turn. */
    public void run() {
        done(THREAD);
        Timer timer = new Timer();
        timer.schedule(new TimerTask() {
            public void run() {
                done(TIMER);
            }
        }, 0);
        awaitPrinted(3);
        timer.cancel();
        Display display = Display.getDisplay(this);
        display.callSerially(new Runnable() {
            public void run() {
                done(SERIAL);
            }
        });
        awaitPrinted(4);
        display.setCurrent(new Canvas() {
            private boolean painted;

            protected void paint(Graphics g) {
                g.setColor(0xffffff);
                g.fillRect(0, 0, getWidth(), getHeight());
                if (!painted) {
                    painted = true;
                    done(PAINT);
                }
            }
        });
        awaitPrinted(5);
        System.out.println("waiter: " + twoUsers());
        notifyDestroyed();
    }

    /** Waiter used by this thread and, while its initialiser waits, by a second one. */
    private String twoUsers() {
        Thread other = new Thread() {
            public void run() {
                try {
                    Class c;
                    synchronized (Gate.lock) {
                        while (Gate.waiterClass == null) {
                            Gate.lock.wait();
                        }
                        c = Gate.waiterClass;
                    }
                    // Arrives under the class lock the initialiser waits on: it wakes only once
                    // this use has waited (or failed) and so given the lock up.
                    synchronized (c) {
                        Gate.secondArriving = true;
                        c.notifyAll();
                        second = String.valueOf(Waiter.value);
                    }
                } catch (Throwable t) {
                    second = describe(t);
                }
            }
        };
        other.start();
        String first;
        try {
            first = String.valueOf(Waiter.value);
        } catch (Throwable t) {
            first = describe(t);
        }
        try {
            other.join();
        } catch (InterruptedException e) {
            return "interrupted";
        }
        return "first " + first + ", second " + second;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
