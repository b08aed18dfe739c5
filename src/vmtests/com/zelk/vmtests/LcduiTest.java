/*
 * LCDUI core in the VM: the int-keyed table, the event thread's timed tasks on a fake clock,
 * Display switches and serial calls, the bridge's ids and traces over the stand-in form UI,
 * native UI events decoded into Canvas callbacks, the repaint cycle, GameCanvas buffers and
 * flushes, application exceptions (a stack overflow in a paint among them) reaching the
 * listener, and the lock cases with threads.
 */
package com.zelk.vmtests;

import com.zelk.ams.MIDletMap;
import com.zelk.ams.UncaughtExceptionListener;
import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.MIDPToolkit;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.midp.lcdui.IntHashtable;
import com.zelk.midp.lcdui.UiClock;
import com.zelk.midp.lcdui.UiEventLoop;
import com.zelk.midp.lcdui.UiTask;
import com.zelk.midp.lcdui.UiTimerHandle;
import com.zelk.system.EventDispatcher;
import com.zelk.system.EventWordFormat;
import com.zelk.system.TaskRequestBroker;
import java.util.Enumeration;
import java.util.NoSuchElementException;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.Ticker;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.lcdui.game.GameCanvasAccess;

public final class LcduiTest implements VmTest {
    /** Records what the listeners were told. */
    static final class Recorder implements UncaughtExceptionListener {
        final StringBuffer seen = new StringBuffer();
        Throwable last;

        public synchronized void onUncaughtException(Object error) {
            last = (Throwable) error;
            seen.append(((Throwable) error).getMessage()).append(';');
        }

        synchronized String take() {
            String s = seen.toString();
            seen.setLength(0);
            return s;
        }
    }

    /** A fake clock the test moves by hand. */
    static final class FakeClock implements UiClock {
        long now = 1000000L;

        public synchronized long micros() {
            return now;
        }

        synchronized void advanceTicks(int ticks) {
            now += (long) ticks << 16;
        }
    }

    /** A Canvas that logs its callbacks. */
    static class LogCanvas extends Canvas implements CommandListener {
        final StringBuffer log = new StringBuffer();
        String failIn = "";
        int clipX;
        int clipY;
        int clipW;
        int clipH;
        int paints;

        synchronized void note(String s) {
            log.append(s).append(';');
        }

        synchronized String take() {
            String s = log.toString();
            log.setLength(0);
            return s;
        }

        protected void paint(Graphics g) {
            paints++;
            clipX = g.getClipX();
            clipY = g.getClipY();
            clipW = g.getClipWidth();
            clipH = g.getClipHeight();
            note("paint");
            if (failIn.equals("paint")) {
                throw new IllegalStateException("paint");
            }
            if (failIn.equals("recurse")) {
                deep(g, 0);
            }
        }

        /** Recurses until the stack runs out, drawing on the way. */
        private int deep(Graphics g, int depth) {
            g.setColor(depth);
            return deep(g, depth + 1) + 1;
        }

        protected void keyPressed(int k) {
            note("press " + k);
        }

        protected void keyReleased(int k) {
            note("release " + k);
        }

        protected void keyRepeated(int k) {
            note("repeat " + k);
        }

        protected void pointerPressed(int x, int y) {
            note("down " + x + "," + y);
        }

        protected void pointerDragged(int x, int y) {
            note("drag " + x + "," + y);
        }

        protected void pointerReleased(int x, int y) {
            note("up " + x + "," + y);
        }

        protected void showNotify() {
            note("show");
        }

        protected void hideNotify() {
            note("hide");
        }

        protected void sizeChanged(int w, int h) {
            note("size " + w + "x" + h);
        }

        public void commandAction(Command c, Displayable d) {
            note("command " + c.getLabel());
            if (failIn.equals("command")) {
                throw new IllegalStateException("command");
            }
        }
    }

    /** A GameCanvas whose buffer the test draws into. */
    static class Game extends GameCanvas {
        Game() {
            super(true);
        }
    }

    static final Recorder LISTENER = new Recorder();
    static boolean listenersAdded;

    public void run(Check c) throws Throwable {
        try {
            runGroups(c);
        } catch (Throwable t) {
            // The runner names only the exception; its methods tell where the group stopped.
            t.printStackTrace();
            throw t;
        }
    }

    /** The checks in order; they share one Display. */
    private void runGroups(Check c) throws Throwable {
        hashTable(c);
        if (MIDPToolkit.getToolkit() == null) {
            new VizEdaMidpToolkit();
        }
        if (!listenersAdded) {
            listenersAdded = true;
            UncaughtExceptionListeners.addUiListener(LISTENER);
            UncaughtExceptionListeners.addEventThreadListener(LISTENER);
        }
        TaskRequestBroker.getInstance().startWorker();
        contextSurvives(c);
        eventLoop(c);
        MIDletMap.setCurrentMidletMap(new MIDletMap(false));
        Display d = LcduiAccess.initDisplay("LcduiTest", null);
        c.that(d.getCurrent() == null, "a new Display shows nothing");
        LcduiAccess.clearDisplayFlag(d);
        LcduiAccess.setDisplayActive(d, true);
        LcduiAccess.switchForeground(null, d);
        startSystemEvents();
        try {
            LcduiProbe.trace();
            display(c, d);
            events(c, d);
            repaints(c, d);
            gameCanvas(c, d);
            locks(c, d);
            twoDisplays(c, d);
        } finally {
            stopSystemEvents();
        }
        LcduiAccess.switchForeground(d, null);
        LcduiAccess.setDisplayActive(d, false);
        // The worker ends, so that the Java side can end with the last group.
        TaskRequestBroker.getInstance().stopWorker();
    }

    /**
     * Starts the system event dispatcher, as the scheduler does for a suite's run: the UI
     * timer's word, whose refresh brings a copy the 40 ms rule held back, reaches the
     * foreground Display only through it.
     */
    static void startSystemEvents() {
        EventDispatcher.start(MIDPToolkit.getToolkit());
    }

    /** Stops the dispatcher of startSystemEvents. */
    static void stopSystemEvents() {
        EventDispatcher.stop(MIDPToolkit.getToolkit());
    }

    /**
     * Waits (up to about five seconds) until the form window's API has been quiet for 400 ms:
     * the size and paint events the window posts after a show reach Java in their own time.
     */
    static void settle() throws InterruptedException {
        int quiet = 0;
        for (int i = 0; i < 25 && quiet < 2; i++) {
            Thread.sleep(200);
            quiet = LcduiProbe.trace().length() == 0 ? quiet + 1 : 0;
        }
    }

    /** A trace without its blits, which paints started by size changes may add at any time. */
    static String calls(String trace) {
        StringBuffer b = new StringBuffer();
        int start = 0;
        while (start < trace.length()) {
            int end = trace.indexOf('\n', start);
            end = end < 0 ? trace.length() : end + 1;
            String line = trace.substring(start, end);
            if (!line.startsWith("WM_FORM_BLIT")) {
                b.append(line);
            }
            start = end;
        }
        return b.toString();
    }

    /** Waits up to about ten seconds for cond to hold; returns whether it did. */
    static boolean await(Cond cond) throws InterruptedException {
        for (int i = 0; i < 2000; i++) {
            if (cond.holds()) {
                return true;
            }
            Thread.sleep(5);
        }
        return cond.holds();
    }

    /** A condition to wait for. */
    interface Cond {
        boolean holds();
    }

    /** Runs r on d's event thread and waits until it ran. */
    static void onEventThread(Display d, final Runnable r) throws InterruptedException {
        final boolean[] done = new boolean[1];
        LcduiAccess.requestCallSerially(d, new Runnable() {
            public void run() {
                r.run();
                done[0] = true;
            }
        });
        await(new Cond() {
            public boolean holds() {
                return done[0];
            }
        });
    }

    /** Waits until everything queued on d's event thread before now has run. */
    static void drain(Display d) throws InterruptedException {
        onEventThread(d, new Runnable() {
            public void run() {
            }
        });
    }

    private void hashTable(Check c) {
        IntHashtable t = new IntHashtable(16);
        c.equal(16, t.capacity(), "capacity 16 gives 16 buckets");
        for (int i = 0; i < 12; i++) {
            t.put(i * 7 - 40, "v" + i);
        }
        c.equal(16, t.capacity(), "twelve keys fit");
        t.put(1000, "x");
        c.equal(32, t.capacity(), "the 13th key rehashes to 32 buckets");
        c.equal(13, t.size(), "13 entries");
        boolean all = true;
        for (int i = 0; i < 12; i++) {
            all &= ("v" + i).equals(t.get(i * 7 - 40));
        }
        c.that(all && "x".equals(t.get(1000)), "every key survives the rehash, negatives too");
        c.equal("v0", t.put(-40, "again"), "put of a present key returns the old value");
        c.equal(13, t.size(), "and keeps one entry");
        int[] keys = t.keys();
        int n = 0;
        for (Enumeration e = t.elements(); e.hasMoreElements(); n++) {
            c.that(e.nextElement() == t.get(keys[n]), "elements follow keys " + n);
        }
        IntHashtable empty = new IntHashtable(0);
        c.equal(2, empty.capacity(), "capacity 0 gives 2 buckets");
        c.equal(0, empty.keys().length, "an empty table has no keys");
        try {
            empty.elements().nextElement();
            c.that(false, "nextElement past the end throws");
        } catch (NoSuchElementException e) {
            c.that(true, "nextElement past the end throws");
        }
        empty.put(5, "a");
        c.equal(4, empty.capacity(), "threshold 0 rehashes at the first key");
        t.clear();
        c.equal(0, t.size(), "clear empties");
        c.that(t.get(1000) == null, "clear forgets");
    }

    /** A MIDlet context that only the thread's context word holds outlives collections. */
    private void contextSurvives(Check c) {
        MIDletMap.setCurrentMidletMap(new MIDletMap(true));
        for (int round = 0; round < 3; round++) {
            Object[] junk = new Object[2000];
            for (int i = 0; i < junk.length; i++) {
                junk[i] = new int[8];
            }
            junk = null;
            System.gc();
        }
        MIDletMap m = MIDletMap.currentMidletMap();
        c.that(m != null && m.trustFlags == 1 && m.display == null, "the thread's MIDlet context survives collections");
    }

    private void eventLoop(Check c) throws Throwable {
        final FakeClock clock = new FakeClock();
        UiEventLoop.setClock(clock);
        final UiEventLoop loop = new UiEventLoop();
        final StringBuffer log = new StringBuffer();
        try {
            loop.start();
            loop.attachToDispatcher();
            // Delays of 0 to 127 ms are one tick.
            loop.schedule(new Logger(log, "a"), 0, false);
            loop.schedule(new Logger(log, "b"), 127, false);
            loop.schedule(new Logger(log, "c"), 128, false);
            Thread.sleep(30);
            c.equal("", log.toString(), "nothing fires before its tick");
            clock.advanceTicks(1);
            loop.wake();
            await(new Cond() {
                public boolean holds() {
                    return log.length() >= 4;
                }
            });
            Thread.sleep(20);
            String one = log.toString();
            c.that(one.indexOf('a') >= 0 && one.indexOf('b') >= 0 && one.indexOf('c') < 0,
                "0 and 127 ms fire in the first tick, 128 ms not: " + one);
            clock.advanceTicks(1);
            loop.wake();
            await(new Cond() {
                public boolean holds() {
                    return log.toString().indexOf('c') >= 0;
                }
            });
            c.that(log.toString().indexOf('c') >= 0, "128 ms fires in the second tick");

            // A handle cancelled while its task is due: dropped, and told at once.
            final StringBuffer told = new StringBuffer();
            log.setLength(0);
            UiTimerHandle h = loop.scheduleTask(new UiTask() {
                public void run() {
                    log.append("late;");
                }

                public void cancelled() {
                    told.append("cancelled");
                }
            }, 10, false);
            clock.advanceTicks(3);
            h.cancel();
            c.equal("cancelled", told.toString(), "cancel tells the task on the cancelling thread");
            loop.wake();
            Thread.sleep(40);
            c.equal("", log.toString(), "a task cancelled while due does not run");

            // A repeating task and a task that throws: the loop goes on.
            final int[] repeats = new int[1];
            UiTimerHandle r = loop.scheduleTask(new Runnable() {
                public void run() {
                    repeats[0]++;
                }
            }, 100, true);
            loop.schedule(new Runnable() {
                public void run() {
                    throw new RuntimeException("task");
                }
            }, 0, false);
            LISTENER.take();
            for (int i = 0; i < 3; i++) {
                clock.advanceTicks(1);
                loop.wake();
                Thread.sleep(30);
            }
            c.equal(3, repeats[0], "a 100 ms task repeats every tick of 65.5 ms");
            c.equal("task;", LISTENER.take(), "a task's exception is reported");
            r.cancel();

            // Posts in the background wait; attaching runs the latest once.
            loop.detachFromDispatcher();
            log.setLength(0);
            loop.post(new Logger(log, "first"));
            loop.post(new Logger(log, "second"));
            Thread.sleep(40);
            c.equal("", log.toString(), "a post in the background waits");
            loop.attachToDispatcher();
            await(new Cond() {
                public boolean holds() {
                    return log.length() > 0;
                }
            });
            Thread.sleep(20);
            c.equal("second;", log.toString(), "attaching runs the latest post once");
            c.equal("", LISTENER.take(), "attaching with an empty slot reports nothing");
            loop.attachToDispatcher();
            Thread.sleep(20);
            c.equal("", LISTENER.take(), "a second attach with an empty slot reports nothing");
        } finally {
            loop.stop();
            UiEventLoop.setClock(null);
        }
    }

    /** Appends its name to a log. */
    static final class Logger implements Runnable {
        final StringBuffer log;
        final String name;

        Logger(StringBuffer log, String name) {
            this.log = log;
            this.name = name;
        }

        public void run() {
            log.append(name).append(';');
        }
    }

    private void display(Check c, final Display d) throws Throwable {
        final LogCanvas a = new LogCanvas();
        Command ok = new Command("OK", Command.OK, 1);
        Command back = new Command("Back", Command.BACK, 2);
        a.addCommand(ok);
        a.addCommand(back);
        a.addCommand(ok);
        a.setCommandListener(a);
        d.setCurrent(a);
        c.that(d.getCurrent() == null, "getCurrent is the old one until the switch");
        await(new Cond() {
            public boolean holds() {
                return d.getCurrent() == a && a.isShown();
            }
        });
        drain(d);
        c.that(a.isShown(), "the Canvas is shown");
        String trace = calls(LcduiProbe.trace());
        c.that(trace.startsWith("WM_FORM_FULLSCREEN 0\nWM_FORM_CLEAR 0\nWM_SETTEXT 0\nWM_FORM_SET_TICKER 0\n"
            + "WM_FORM_ADD_COMMAND 0\nWM_FORM_ADD_COMMAND 1\nWM_FORM_SHOW "),
            "the show clears the window, then title, ticker, commands and the show:\n" + trace);
        c.equal("113 114", LcduiAccess.getCommandData(ok) + " " + LcduiAccess.getCommandData(back),
            "command ids from 113 in command order");
        String log = a.take();
        c.that(log.startsWith("size 240x268;show;"), "sizeChanged, then showNotify, after the switch: " + log);
        c.equal(240, a.getWidth(), "Canvas width from the native side");
        d.setCurrent(a);
        drain(d);
        c.equal("", calls(LcduiProbe.trace()), "setCurrent of the shown Canvas changes nothing");
        Ticker t = new Ticker("news");
        a.setTicker(t);
        a.setTicker(t);
        a.setTicker(new Ticker("other"));
        c.equal("WM_FORM_SET_TICKER 0\nWM_FORM_SET_TICKER 0\nWM_FORM_SET_TICKER 0\n", calls(LcduiProbe.trace()),
            "every ticker change reaches the window");
        Command later = new Command("Later", Command.SCREEN, 3);
        a.addCommand(later);
        a.addCommand(later);
        c.equal("WM_FORM_ADD_COMMAND 1\n", calls(LcduiProbe.trace()), "a command added twice makes one call");
        c.equal("115", String.valueOf(LcduiAccess.getCommandData(later)), "and gets one id");
        a.removeCommand(later);
        c.equal("WM_FORM_REMOVE_COMMAND 1\n", calls(LcduiProbe.trace()), "removeCommand reaches the window");
        a.setFullScreenMode(true);
        c.equal("WM_FORM_FULLSCREEN " + LcduiAccess.getDisplayableData(a) + "\n", calls(LcduiProbe.trace()),
            "full-screen mode reaches the window with the Canvas's id");
        c.equal(320, a.getHeight(), "full-screen height");
        a.setFullScreenMode(false);
        LcduiProbe.trace();

        // 33 serial calls queued before the event thread can run: none lost, in order.
        final StringBuffer order = new StringBuffer();
        synchronized (LcduiAccess.getLcduiLock()) {
            for (int i = 0; i < 33; i++) {
                d.callSerially(new Logger(order, Integer.toString(i)));
            }
        }
        drain(d);
        StringBuffer want = new StringBuffer();
        for (int i = 0; i < 33; i++) {
            want.append(i).append(';');
        }
        c.equal(want.toString(), order.toString(), "33 serial calls run once each, in order");

        // A serial call that throws is reported; the next one still runs.
        LISTENER.take();
        order.setLength(0);
        d.callSerially(new Runnable() {
            public void run() {
                throw new RuntimeException("serial");
            }
        });
        d.callSerially(new Logger(order, "after"));
        drain(d);
        c.equal("serial;", LISTENER.take(), "a serial call's exception reaches the listener");
        c.equal("after;", order.toString(), "the next serial call runs");

        // getCurrent while starting is the pending one.
        Display s = LcduiAccess.initDisplay("Starting", null);
        LogCanvas p = new LogCanvas();
        s.setCurrent(p);
        c.that(s.getCurrent() == p, "getCurrent while starting is the pending Displayable");
        LcduiAccess.setDisplayActive(s, false);
        MIDletMap.currentMidletMap().display = d;
    }

    private void events(Check c, Display d) throws Throwable {
        final LogCanvas a = (LogCanvas) d.getCurrent();
        int id = ((Integer) LcduiAccess.getDisplayableData(a)).intValue();
        // A paint still pending from the screen switches above is not one of the posts below.
        a.serviceRepaints();
        drain(d);
        a.take();
        LISTENER.take();
        int[][] posts = {
            {20, id, -3, 0}, {20, id, -3, 2}, {20, id, '7', 1}, {20, id, '7', 3},
            {21, id, 5, 6, 0}, {21, id, 7, 8, 1}, {21, id, 9, 10, 2}, {21, id, 1, 1, 7},
            {1, id, 113}, {24, id, 200, 100}, {20, id + 77, -3, 0}, {1, id, 999}, {37, 5}, {99},
        };
        for (int i = 0; i < posts.length; i++) {
            int[] rest = new int[posts[i].length - 1];
            System.arraycopy(posts[i], 1, rest, 0, rest.length);
            c.equal(1, LcduiProbe.post(posts[i][0], rest), "event " + i + " posted");
        }
        final String want = "press -3;release -3;repeat 55;down 5,6;drag 7,8;up 9,10;command OK;size 200x100;";
        await(new Cond() {
            public boolean holds() {
                return a.log.length() >= want.length();
            }
        });
        Thread.sleep(50);
        drain(d);
        c.equal(want, a.take(), "every posted opcode decoded; action 3, stale ids and unknown opcodes dropped");
        c.equal("", LISTENER.take(), "dropped events report nothing");
        a.failIn = "command";
        LcduiProbe.post(1, new int[] {id, 113});
        await(new Cond() {
            public boolean holds() {
                return a.log.length() > 0;
            }
        });
        drain(d);
        c.equal("command;", LISTENER.take(), "a commandAction exception reaches the listener");
        a.failIn = "";
        a.take();

        // Key states: a key pressed and released between two polls is still seen once.
        LcduiAccess.getKeyStates(a);
        LcduiProbe.post(20, new int[] {id, -1, 0});
        LcduiProbe.post(20, new int[] {id, -1, 2});
        await(new Cond() {
            public boolean holds() {
                return a.log.toString().indexOf("release -1") >= 0;
            }
        });
        c.equal(1 << Canvas.UP, LcduiAccess.getKeyStates(a), "a quick tap is latched");
        c.equal(0, LcduiAccess.getKeyStates(a), "and cleared by the read");
        a.take();
    }

    private void repaints(Check c, final Display d) throws Throwable {
        final LogCanvas a = (LogCanvas) d.getCurrent();
        LcduiProbe.trace();
        // Two regions before the paint: one paint clipped to their union.
        final int before = a.paints;
        synchronized (LcduiAccess.getLcduiLock()) {
            a.repaint(0, 0, 10, 10);
            a.repaint(20, 20, 5, 5);
        }
        await(new Cond() {
            public boolean holds() {
                return a.paints > before;
            }
        });
        drain(d);
        c.equal(before + 1, a.paints, "two region requests paint once");
        c.equal("0 0 25 25", a.clipX + " " + a.clipY + " " + a.clipW + " " + a.clipH,
            "the paint is clipped to the union of the regions");
        c.that(LcduiProbe.trace().startsWith("WM_FORM_BLIT 0 0 "), "the paint is flushed whole");

        // serviceRepaints paints on the calling thread before it returns.
        int p = a.paints;
        a.repaint();
        a.serviceRepaints();
        c.equal(p + 1, a.paints, "serviceRepaints returns after the paint");
        a.serviceRepaints();
        c.equal(p + 1, a.paints, "serviceRepaints with nothing pending paints nothing");

        // callSerially behind a pending repaint runs right after that paint.
        final StringBuffer order = new StringBuffer();
        a.take();
        synchronized (LcduiAccess.getLcduiLock()) {
            a.repaint();
            d.callSerially(new Runnable() {
                public void run() {
                    order.append(a.take());
                    order.append("serial;");
                }
            });
        }
        drain(d);
        c.equal("paint;serial;", order.toString(), "a serial call waits for the pending paint");
        order.setLength(0);
        d.callSerially(new Logger(order, "alone"));
        drain(d);
        c.equal("alone;", order.toString(), "without a pending paint it runs in turn");

        // A paint that throws is reported; the Graphics state is restored.
        LISTENER.take();
        a.failIn = "paint";
        a.repaint();
        a.serviceRepaints();
        a.failIn = "";
        c.equal("paint;", LISTENER.take(), "a paint's exception reaches the listener");
        a.repaint();
        a.serviceRepaints();
        c.equal(240, a.clipW, "the next paint has the whole clip again");
        overflowingPaint(c, d, a);
    }

    /**
     * A paint on the event thread that recurses until the stack overflows: the overflow is
     * caught and reported like any paint's exception, and the event thread lives on, painting
     * and delivering keys.
     */
    private void overflowingPaint(Check c, Display d, final LogCanvas a) throws Throwable {
        int id = ((Integer) LcduiAccess.getDisplayableData(a)).intValue();
        drain(d);
        LISTENER.take();
        LISTENER.last = null;
        a.take();
        a.failIn = "recurse";
        a.repaint();
        boolean reported = await(new Cond() {
            public boolean holds() {
                synchronized (LISTENER) {
                    return LISTENER.last != null;
                }
            }
        });
        a.failIn = "";
        c.that(reported && LISTENER.last instanceof OutOfMemoryError,
            "the overflow of a paint on the event thread reaches the listener as OutOfMemoryError ("
            + LISTENER.last + ")");
        LISTENER.take();
        a.take();
        LcduiProbe.post(20, new int[] {id, -4, 0});
        LcduiProbe.post(20, new int[] {id, -4, 2});
        boolean pressed = await(new Cond() {
            public boolean holds() {
                return a.log.toString().indexOf("release -4") >= 0;
            }
        });
        c.that(pressed, "the event thread delivers keys after the overflow (" + a.log + ")");
        final int before = a.paints;
        a.repaint();
        c.that(await(new Cond() {
            public boolean holds() {
                return a.paints > before;
            }
        }), "and paints again");
        drain(d);
        a.take();
        LISTENER.take();
    }

    private void gameCanvas(Check c, final Display d) throws Throwable {
        final Game g = new Game();
        d.setCurrent(g);
        await(new Cond() {
            public boolean holds() {
                return g.isShown();
            }
        });
        drain(d);
        settle();
        Graphics gr = GameCanvasAccess.graphicsOf(g);
        gr.setColor(0xF80000);
        gr.fillRect(0, 0, 120, 320);
        g.flushGraphics(-10, -10, 20, 20);
        c.equal("WM_FORM_BLIT 0 0 10 10\n", LcduiProbe.trace(), "a flush is cut to the buffer");
        g.flushGraphics(240, 0, 5, 5);
        c.equal("", LcduiProbe.trace(), "a flush outside the buffer flushes nothing");
        g.flushGraphics();
        c.equal("WM_FORM_BLIT 0 0 " + g.getWidth() + " " + g.getHeight() + "\n", LcduiProbe.trace(),
            "the whole flush copies the screen image, the size of the shown GameCanvas");

        // Two rotations: the picture follows, scaled, and old Graphics draw into the new buffer.
        // (The whole flush may have been held back by the 40 ms rule: its copy comes first, so
        // that the next flush's copy is its region alone.)
        settle();
        GameCanvasAccess.notifySizeChanged(g, 320, 240);
        Image land = GameCanvasAccess.currentBuffer(g);
        c.equal(320, land.getWidth(), "the landscape buffer is in use");
        c.equal(0xFFF80000, GraphicsTest.at(land, 10, 10), "the left half stays red, scaled");
        c.equal(GraphicsTest.WHITE, GraphicsTest.at(land, 300, 200), "the right half stays white, scaled");
        gr.setColor(0x0000F8);
        gr.fillRect(300, 0, 20, 10);
        c.equal(0xFF0000F8, GraphicsTest.at(land, 310, 5), "an old Graphics draws into the new buffer");
        g.flushGraphics(300, 0, 20, 10);
        c.equal("WM_FORM_BLIT 300 0 20 10\n", LcduiProbe.trace(), "a flush after rotation clips to the new buffer");
        GameCanvasAccess.notifySizeChanged(g, 240, 320);
        Image port = GameCanvasAccess.currentBuffer(g);
        c.equal(240, port.getWidth(), "back to the portrait buffer");
        c.equal(0xFFF80000, GraphicsTest.at(port, 100, 300), "red again on the left after two rotations");
        c.equal(GraphicsTest.WHITE, GraphicsTest.at(port, 200, 300), "white on the right");

        deferredFlush(c, g, gr);
        flushedPictures(c, d, g, gr, false);
        flushedPictures(c, d, g, gr, true);
        heldPaintThenSentFlush(c, d, g, gr);

        // Graphics handed out and dropped are pruned past 128.
        for (int i = 0; i < 300; i++) {
            GameCanvasAccess.graphicsOf(g);
        }
        c.that(GameCanvasAccess.rememberedGraphics(g) < 200,
            "dropped Graphics are pruned (" + GameCanvasAccess.rememberedGraphics(g) + " kept)");
        c.equal(0, new Game().getKeyStates(), "getKeyStates of a GameCanvas not shown is 0");
    }

    /**
     * A flush within 40 ms of the last copy is not copied at once: the copy must follow when
     * the UI timer fires, or the screen keeps the older picture.
     */
    private void deferredFlush(Check c, Game g, Graphics gr) throws Throwable {
        gr.setColor(0x00F800);
        gr.fillRect(0, 0, g.getWidth(), g.getHeight());
        Thread.sleep(200);
        settle();
        g.flushGraphics(0, 0, 1, 1);
        g.flushGraphics(100, 100, 40, 40);
        int green = 0;
        for (int i = 0; i < 40 && green < 1600; i++) {
            Thread.sleep(50);
            green = greenPixels();
        }
        c.that(green >= 1600, "the flush within 40 ms of the last reaches the screen later (" + green
            + " green pixels)");
    }

    /** A colour no screen of the test shows but the GameCanvas's marker. */
    private static final int MARKER = 0x38F0A8;

    /**
     * The flushes of flushedPictures, a row each: a region (1) or the whole (0), the ms the
     * copies' clock moves before it, 1 when the UI timer's event comes after it, and 1 when the
     * game draws on into the buffer right after the flush (before that event). A flush less
     * than 40 ms after the last copy is held back: it copies nothing, the window keeps its
     * picture, and a later copy (the timer's flush, or a flush 40 ms after the last) brings it.
     */
    private static final int[][] FLUSHES = {
        {0, 40, 0, 1}, {1, 40, 0, 1},                 // sent at once
        {0, 10, 1, 1},                                // held back, drawn over, then the timer's flush
        {0, 10, 1, 0},                                // held back, the timer's flush before any drawing
        {1, 10, 1, 1},                                // a region held back, then the timer's flush
        {0, 10, 0, 1}, {1, 10, 0, 1}, {0, 10, 1, 1},  // three held back, one timer's flush for all
        {0, 10, 0, 0}, {0, 10, 1, 1},                 // held back twice, drawn over after the second
        {1, 15, 0, 1}, {1, 15, 1, 1},                 // two regions held back
        {0, 25, 0, 1}, {0, 40, 0, 1},                 // held back, then a flush late enough brings it
        {0, 25, 0, 0}, {1, 10, 1, 0},                 // held back, then a region held back over it
        {1, 5, 0, 1}, {1, 50, 0, 1}, {0, 39, 1, 1},   // a region held back and one sent; held at 39 ms
        {0, 40, 0, 1},
    };

    /**
     * Every flush of a GameCanvas shows the buffer as it was flushed, pixel for pixel, whole
     * and region flushes, those held back by the 40 ms rule (on a clock the test moves) once
     * the UI timer's event or a later flush brings them, while the game draws on into the
     * buffer after each flush; with a ticker the picture lies lower and is cut at the bottom.
     */
    private void flushedPictures(Check c, Display d, Game g, Graphics gr, boolean ticker) throws Throwable {
        g.setTicker(ticker ? new Ticker("news") : null);
        drain(d);
        settle();
        LcduiProbe.stepBlitClock(0);
        try {
            flushedPicturesOnTheSteppedClock(c, d, g, gr, ticker);
        } finally {
            LcduiProbe.stepBlitClock(-1);
        }
        g.setTicker(null);
    }

    /** flushedPictures with the copies' clock in the test's hands. */
    private void flushedPicturesOnTheSteppedClock(Check c, Display d, Game g, Graphics gr, boolean ticker)
        throws Throwable {
        int w = g.getWidth();
        int h = g.getHeight();
        // Where the Canvas area lies on the screen and how much of it shows: the marker's box.
        gr.setColor(MARKER);
        gr.fillRect(0, 0, w, h);
        LcduiProbe.stepBlitClock(40);
        g.flushGraphics();
        final int[] area = new int[4];
        final int marker = rgb565(MARKER);
        c.that(await(new Cond() {
            public boolean holds() {
                return markerBox(marker, area);
            }
        }), "the marker reaches the screen (ticker " + ticker + ")");
        final int[] at = {area[0], area[1], Math.min(area[2], w), Math.min(area[3], h), w};
        int[] model = new int[w * h];
        Image buffer = GameCanvasAccess.currentBuffer(g);
        copyBuffer(buffer, model, w, 0, 0, w, h);
        int[] shown = new int[w * h];
        System.arraycopy(model, 0, shown, 0, model.length);
        LcduiProbe.uiTimerAsked();
        java.util.Random r = new java.util.Random(ticker ? 7 : 3);
        int sinceCopy = 0;
        String wrong = null;
        for (int step = 0; step < FLUSHES.length && wrong == null; step++) {
            for (int k = 0; k < 3; k++) {
                gr.setColor(r.nextInt() & 0xF8FCF8);
                gr.fillRect(r.nextInt(w), r.nextInt(h), 1 + r.nextInt(90), 1 + r.nextInt(90));
            }
            LcduiProbe.stepBlitClock(FLUSHES[step][1]);
            sinceCopy += FLUSHES[step][1];
            if (FLUSHES[step][0] == 1) {
                int x = r.nextInt(w - 10);
                int y = r.nextInt(h - 10);
                int rw = 1 + r.nextInt(w - x);
                int rh = 1 + r.nextInt(h - y);
                g.flushGraphics(x, y, rw, rh);
                copyBuffer(buffer, model, w, x, y, rw, rh);
            } else {
                g.flushGraphics();
                copyBuffer(buffer, model, w, 0, 0, w, h);
            }
            // The game goes on drawing: none of it may show before its own flush.
            if (FLUSHES[step][3] == 1) {
                gr.setColor(r.nextInt() & 0xF8FCF8);
                gr.fillRect(r.nextInt(w), r.nextInt(h), 1 + r.nextInt(90), 1 + r.nextInt(90));
            }
            int asked = LcduiProbe.uiTimerAsked();
            if (sinceCopy >= 40) {
                sinceCopy = 0;
                wrong = shows(model, at, asked == -1, step, "sent at once");
            } else {
                wrong = asked != 40 - sinceCopy ? "flush " + step + ": the UI timer asked for " + asked + " ms, not "
                    + (40 - sinceCopy) : differing(shown, at) != 0 ? "flush " + step + ": held back, yet "
                    + differing(shown, at) + " pixels changed" : null;
                if (wrong == null && FLUSHES[step][2] == 1) {
                    LcduiProbe.stepBlitClock(40 - sinceCopy);
                    sinceCopy = 0;
                    EventDispatcher.postEvent(UI_TIMER_WORD);
                    // The timer's flush is over before the next step moves the clock, even
                    // where the screen showed its pixels already.
                    drain(d);
                    wrong = shows(model, at, true, step, "the timer's flush");
                }
            }
            if (sinceCopy == 0) {
                System.arraycopy(model, 0, shown, 0, model.length);
            }
        }
        c.that(wrong == null, "every flush shows the buffer as flushed (ticker " + ticker + "; " + wrong + ")");
    }

    /**
     * The GameCanvas shown again paints within 40 ms of the last copy (held back: the screen's
     * image keeps that picture for the UI timer's flush), then the game flushes a new picture
     * that is copied at once: the timer's flush that follows must leave the new picture on the
     * screen, not bring back the painted one.
     */
    private void heldPaintThenSentFlush(Check c, Display d, final Game g, Graphics gr) throws Throwable {
        int w = g.getWidth();
        int h = g.getHeight();
        LcduiProbe.stepBlitClock(0);
        try {
            gr.setColor(0x0000F8);
            gr.fillRect(0, 0, w, h);
            LcduiProbe.stepBlitClock(40);
            g.flushGraphics();
            final Form between = new Form("between");
            d.setCurrent(between);
            await(new Cond() {
                public boolean holds() {
                    return between.isShown();
                }
            });
            LcduiProbe.uiTimerAsked();
            d.setCurrent(g);
            await(new Cond() {
                public boolean holds() {
                    return g.isShown();
                }
            });
            g.repaint();
            g.serviceRepaints();
            drain(d);
            int asked = LcduiProbe.uiTimerAsked();
            c.that(asked > 0, "the paint of the show is held back (the UI timer asked for " + asked + " ms)");
            gr.setColor(0x00FC00);
            gr.fillRect(0, 0, w, h);
            LcduiProbe.stepBlitClock(40);
            g.flushGraphics();
            int sent = greenPixels();
            LcduiProbe.stepBlitClock(40);
            EventDispatcher.postEvent(UI_TIMER_WORD);
            drain(d);
            int after = greenPixels();
            c.that(sent >= w * h / 2 && after == sent, "the flush sent at once shows (" + sent
                + " green pixels) and stays after the timer's flush (" + after + ")");
        } finally {
            LcduiProbe.stepBlitClock(-1);
        }
    }

    /** The UI timer's event word, as the main window posts it when the timer expires. */
    private static final int UI_TIMER_WORD =
        (EventWordFormat.SYSTEM_UI_TIMER << EventWordFormat.VALUE_SHIFT) | EventWordFormat.TYPE_SYSTEM;

    /**
     * Null once the shown part {x, y, width, height, model width} of the screen holds model
     * (within five seconds: a copy reaches the screen in its own time) and quiet holds; else
     * what is wrong.
     */
    private static String shows(int[] model, int[] at, boolean quiet, int step, String what)
        throws InterruptedException {
        if (!quiet) {
            return "flush " + step + " (" + what + ") asked for the UI timer";
        }
        long end = System.currentTimeMillis() + 5000;
        int differ = differing(model, at);
        while (differ != 0 && System.currentTimeMillis() < end) {
            Thread.sleep(5);
            differ = differing(model, at);
        }
        return differ == 0 ? null : "flush " + step + " (" + what + "): " + differ + " pixels differ";
    }

    /** RGB565 of a colour. */
    private static int rgb565(int rgb) {
        return (rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x1F);
    }

    /** Copies the rectangle of the buffer, cut to it, into model (w wide) as RGB565. */
    private static void copyBuffer(Image buffer, int[] model, int w, int x, int y, int rw, int rh) {
        rw = Math.min(rw, Math.min(w, buffer.getWidth()) - x);
        rh = Math.min(rh, Math.min(model.length / w, buffer.getHeight()) - y);
        int[] row = new int[rw];
        for (int j = 0; j < rh; j++) {
            buffer.getRGB(row, 0, rw, x, y + j, rw, 1);
            for (int i = 0; i < rw; i++) {
                model[(y + j) * w + x + i] = rgb565(row[i]);
            }
        }
    }

    /** The box {x, y, width, height} of the screen's marker pixels into box; false with none. */
    private static boolean markerBox(int marker, int[] box) {
        int[] p = new int[240 * 400];
        ScreenProbe.grab(p, 240, 400);
        int x0 = -1;
        int y0 = -1;
        for (int i = 0; i < p.length && x0 < 0; i++) {
            if (p[i] == marker) {
                x0 = i % 240;
                y0 = i / 240;
            }
        }
        if (x0 < 0) {
            return false;
        }
        int x1 = x0;
        while (x1 < 240 && p[y0 * 240 + x1] == marker) {
            x1++;
        }
        int y1 = y0;
        while (y1 < 400 && p[y1 * 240 + x0] == marker) {
            y1++;
        }
        box[0] = x0;
        box[1] = y0;
        box[2] = x1 - x0;
        box[3] = y1 - y0;
        return true;
    }

    /** Screen pixels of the shown part {x, y, width, height, model width} that differ from model. */
    private static int differing(int[] model, int[] at) {
        int[] p = new int[(at[0] + at[2]) * (at[1] + at[3])];
        int sw = at[0] + at[2];
        ScreenProbe.grab(p, sw, at[1] + at[3]);
        int n = 0;
        for (int j = 0; j < at[3]; j++) {
            for (int i = 0; i < at[2]; i++) {
                n += p[(at[1] + j) * sw + at[0] + i] != model[j * at[4] + i] ? 1 : 0;
            }
        }
        return n;
    }

    /** Pixels of the headless screen that are pure green. */
    private static int greenPixels() {
        int n = 0;
        for (int y = 0; y < 400; y++) {
            for (int x = 0; x < 320; x++) {
                int p = ScreenProbe.pixel(x, y);
                if (p >> 11 == 0 && ((p >> 5) & 63) > 40 && (p & 31) == 0) {
                    n++;
                }
            }
        }
        return n;
    }

    private void locks(Check c, final Display d) throws Throwable {
        // A game thread flushes in a loop while the event thread shows a GameCanvas whose
        // showNotify waits for that thread's next flush: the flush needs the LCDUI lock, so
        // showNotify must run without it.
        final Game g = new Game() {
        };
        final boolean[] flushed = new boolean[1];
        final boolean[] stop = new boolean[1];
        final boolean[] shownDone = new boolean[1];
        // Whether showNotify saw a flush while it ran (a flush after it proves nothing).
        final boolean[] sawFlush = new boolean[1];
        final Game waiting = new Game() {
            protected void showNotify() {
                synchronized (flushed) {
                    flushed[0] = false;
                }
                for (int i = 0; i < 200; i++) {
                    synchronized (flushed) {
                        if (flushed[0]) {
                            break;
                        }
                    }
                    try {
                        Thread.sleep(5);
                    } catch (InterruptedException e) {
                        return;
                    }
                }
                synchronized (flushed) {
                    sawFlush[0] = flushed[0];
                }
                shownDone[0] = true;
            }
        };
        d.setCurrent(g);
        await(new Cond() {
            public boolean holds() {
                return g.isShown();
            }
        });
        Thread game = new Thread() {
            public void run() {
                while (!stop[0]) {
                    waiting.flushGraphics();
                    g.flushGraphics();
                    synchronized (flushed) {
                        flushed[0] = true;
                    }
                    Thread.yield();
                }
            }
        };
        game.start();
        d.setCurrent(waiting);
        boolean done = await(new Cond() {
            public boolean holds() {
                return shownDone[0];
            }
        });
        stop[0] = true;
        game.join();
        c.that(done && sawFlush[0], "showNotify runs while a game thread flushes");

        // Serial calls from several threads while the event thread swaps the queues.
        final int[] runs = new int[1];
        Thread[] posters = new Thread[4];
        for (int t = 0; t < posters.length; t++) {
            posters[t] = new Thread() {
                public void run() {
                    for (int i = 0; i < 50; i++) {
                        LcduiAccess.requestCallSerially(d, new Runnable() {
                            public void run() {
                                synchronized (runs) {
                                    runs[0]++;
                                }
                            }
                        });
                        if (i % 7 == 0) {
                            Thread.yield();
                        }
                    }
                }
            };
            posters[t].start();
        }
        for (int t = 0; t < posters.length; t++) {
            posters[t].join();
        }
        drain(d);
        c.equal(200, runs[0], "200 serial calls from four threads run once each");
    }

    private void twoDisplays(Check c, Display d) throws Throwable {
        int first = LcduiProbe.target();
        c.that(first >= 0, "the foreground Display's bridge is the event target");
        Display other = LcduiAccess.initDisplay("Other", null);
        LcduiAccess.clearDisplayFlag(other);
        LcduiAccess.setDisplayActive(other, true);
        LcduiAccess.switchForeground(d, other);
        int second = LcduiProbe.target();
        c.that(second >= 0 && second != first, "the other Display's bridge takes the target");
        c.that(LcduiAccess.getForegroundDisplay() == other, "the other Display is in the foreground");
        LcduiAccess.switchForeground(other, d);
        c.equal(first, LcduiProbe.target(), "switching back restores the first target");
        LcduiAccess.setDisplayActive(other, false);
        Display third = LcduiAccess.initDisplay("Third", null);
        LcduiAccess.setDisplayActive(third, true);
        LcduiAccess.switchForeground(d, third);
        c.equal(second, LcduiProbe.target(), "a closed Display's target id is reused");
        LcduiAccess.switchForeground(third, d);
        LcduiAccess.setDisplayActive(third, false);
    }
}
