/*
 * Start class of the scheduler's runs in the VM: each scenario schedules one test MIDlet of
 * this image, a driver thread plays the user and the operating system, and the scheduler's
 * trace of registrations, foreground changes and ends is printed with the MIDlets' own log.
 * A scenario that does not end within its time prints "scenario <name> hung" and ends the
 * process. Closes with "N passed, N failed".
 */
package com.zelk.vmtests;

import com.zelk.ams.AmsCommandLine;
import com.zelk.ams.AmsText;
import com.zelk.ams.Dialogue;
import com.zelk.ams.Main;
import com.zelk.ams.MIDletMap;
import com.zelk.ams.PermissionQuestion;
import com.zelk.ams.Scheduler;
import com.zelk.ams.ScreenPresenter;
import com.zelk.ams.SecurityDomain;
import com.zelk.ams.TaskScreen;
import com.zelk.ams.UncaughtExceptionListener;
import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.midp.lcdui.NetworkIndicatorHandler;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.midlet.MIDlet;
import javax.microedition.midlet.MIDletStateChangeException;

public final class AmsRunMain {
    /** What the MIDlets and the presenter noted, in order. */
    static final StringBuffer log = new StringBuffer();
    /** The scenario's MIDlet, once constructed. */
    static MIDlet current;
    /** The permission answer script: commands by index, "s<n>" selects line n first. */
    static String[] answers = new String[0];
    static int answerAt;
    /** The last screen shown. */
    static TaskScreen lastScreen;

    static synchronized void note(String s) {
        log.append(s).append(';');
    }

    static synchronized String takeLog() {
        String s = log.toString();
        log.setLength(0);
        return s;
    }

    /** Records each screen; answers Dialogue alerts and, by the script, questions. */
    static final class Presenter extends ScreenPresenter {
        public void show(Display display, final TaskScreen s) {
            synchronized (AmsRunMain.class) {
                lastScreen = s;
                AmsRunMain.class.notifyAll();
            }
            note("screen " + s.kind + " " + s.title);
            final String action;
            if (s.listener instanceof Dialogue) {
                action = "c0";
            } else if (s.kind == TaskScreen.FORM && AmsText.get(147).equals(s.title) || s.kind == TaskScreen.CHOICE) {
                synchronized (AmsRunMain.class) {
                    action = answerAt < answers.length ? answers[answerAt++] : null;
                }
            } else {
                action = null;
            }
            if (action == null) {
                return;
            }
            new Thread() {
                public void run() {
                    int cmd = 0;
                    if (action.charAt(0) == 's') {
                        s.selected = action.charAt(1) - '0';
                    } else {
                        cmd = action.charAt(1) - '0';
                    }
                    s.listener.commandAction(s.commands[cmd], null);
                }
            }.start();
        }
    }

    /** startApp throws MIDletStateChangeException. */
    public static final class Refuses extends MIDlet {
        protected void startApp() throws MIDletStateChangeException {
            note("start");
            throw new MIDletStateChangeException("not now");
        }

        protected void pauseApp() {
        }

        protected void destroyApp(boolean u) {
            note("destroy");
        }
    }

    /** notifyDestroyed inside startApp. */
    public static final class EndsInStart extends MIDlet {
        protected void startApp() {
            check(NetworkIndicatorHandler.isStarted(), "the network indicator handler is registered during a run");
            note("start");
            notifyDestroyed();
            note("after notifyDestroyed");
        }

        protected void pauseApp() {
        }

        protected void destroyApp(boolean u) {
            note("destroy");
        }
    }

    /** A MIDlet made by another. */
    public static final class Second extends MIDlet {
        protected void startApp() {
            note("second start");
        }

        protected void pauseApp() {
        }

        protected void destroyApp(boolean u) {
        }
    }

    /** Makes a third MIDlet of the run (after the task manager and itself) and a Dialogue, then ends. */
    public static final class Spawner extends MIDlet {
        protected void startApp() {
            try {
                new Second();
                note("made");
            } catch (SecurityException e) {
                note("refused " + e.getMessage());
            }
            Dialogue.show("title", "message");
            notifyDestroyed();
        }

        protected void pauseApp() {
        }

        protected void destroyApp(boolean u) {
        }
    }

    /** Stays active with a Canvas whose command listener throws. */
    public static final class Stays extends MIDlet implements CommandListener {
        final Canvas canvas = new Canvas() {
            protected void paint(Graphics g) {
            }
        };
        boolean failDestroy;

        protected void startApp() {
            canvas.setCommandListener(this);
            Display.getDisplay(this).setCurrent(canvas);
            note("start");
        }

        protected void pauseApp() {
            note("pause");
        }

        protected void destroyApp(boolean u) {
            note("destroy");
            if (failDestroy) {
                throw new IllegalStateException("destroyApp fails");
            }
        }

        public void commandAction(Command c, Displayable d) {
            note("command");
            throw new RuntimeException("commandAction fails");
        }
    }

    /** Asks for a permission in startApp and notes the outcome. */
    public static final class Asks extends MIDlet {
        protected void startApp() {
            new Thread() {
                public void run() {
                    try {
                        Scheduler.checkPermission("javax.microedition.io.Connector.http", "http://example.org/");
                        note("allowed");
                    } catch (SecurityException e) {
                        note("denied " + e.getMessage());
                    }
                    notifyDestroyed();
                }
            }.start();
        }

        protected void pauseApp() {
        }

        protected void destroyApp(boolean u) {
            note("destroy");
        }
    }

    /** Opens an http connection in startApp and notes whether the open was allowed. */
    public static final class OpensHttp extends MIDlet {
        protected void startApp() {
            new Thread() {
                public void run() {
                    try {
                        javax.microedition.io.Connector.open("http://127.0.0.1:9/").close();
                        note("opened");
                    } catch (SecurityException e) {
                        note("denied " + e.getMessage());
                    } catch (java.io.IOException e) {
                        note("io " + e.getMessage());
                    }
                    notifyDestroyed();
                }
            }.start();
        }

        protected void pauseApp() {
        }

        protected void destroyApp(boolean u) {
            note("destroy");
        }
    }

    private static int passed;
    private static int failed;

    static void check(boolean ok, String what) {
        if (ok) {
            passed++;
        } else {
            failed++;
            System.out.println("FAIL " + what);
        }
    }

    /** Waits up to ms for cond; false on time-out. */
    static boolean waitFor(Cond cond, int ms) {
        long end = System.currentTimeMillis() + ms;
        while (!cond.holds()) {
            if (System.currentTimeMillis() > end) {
                return false;
            }
            try {
                Thread.sleep(20);
            } catch (InterruptedException e) {
                return false;
            }
        }
        return true;
    }

    interface Cond {
        boolean holds();
    }

    /** Runs one scenario: the MIDlet class scheduled, driver run beside it. */
    static void scenario(final String name, String className, final Runnable driver) {
        takeLog();
        Scheduler.takeTrace();
        current = null;
        final boolean[] done = {false};
        Thread watchdog = new Thread() {
            public void run() {
                if (driver != null) {
                    driver.run();
                }
                long end = System.currentTimeMillis() + 20000;
                while (System.currentTimeMillis() < end) {
                    synchronized (done) {
                        if (done[0]) {
                            return;
                        }
                    }
                    try {
                        Thread.sleep(50);
                    } catch (InterruptedException e) {
                        return;
                    }
                }
                System.out.println("scenario " + name + " hung: " + takeLog());
                System.out.println(Scheduler.takeTrace());
                System.exit(1);
            }
        };
        watchdog.start();
        Scheduler.schedule(new SecurityDomain(className, "s9_", false));
        synchronized (done) {
            done[0] = true;
        }
        String trace = Scheduler.takeTrace();
        String midlets = takeLog();
        System.out.println("scenario " + name + ": " + midlets);
        System.out.print(trace);
    }

    /** platformRequest during a run: empty, null, unsupported and handed-over URLs. */
    static void platformRequests() {
        MIDlet m = suiteMidlet();
        try {
            check(!m.platformRequest(""), "an empty platform request is false");
            check(!m.platformRequest("http://example.org/page.html"), "a web page goes to the main window");
            check(!m.platformRequest("tel:+123"), "a call goes to the main window");
        } catch (Exception e) {
            check(false, "platform requests: " + e);
        }
        String[] refused = {null, "ftp://example.org/a.jad", "mailto:x@example.org"};
        for (int i = 0; i < refused.length; i++) {
            try {
                m.platformRequest(refused[i]);
                check(false, "refused platform request " + refused[i]);
            } catch (javax.microedition.io.ConnectionNotFoundException e) {
                check(e.getMessage() == null, "refused without message: " + refused[i]);
            }
        }
    }

    /** The scheduler's MIDlet of the run in slot 1, once constructed. */
    static MIDlet suiteMidlet() {
        return Scheduler.midletAt(1);
    }

    public static void main(String[] args) {
        MIDletMap.setCurrentMidletMap(new MIDletMap(true));
        new VizEdaMidpToolkit();
        ScreenPresenter.set(new Presenter());
        Main.commandState = new AmsCommandLine();
        Main.commandState.command = 13;
        Main.commandState.startScreenParity = true;
        UncaughtExceptionListeners.addUiListener(new UncaughtExceptionListener() {
            public void onUncaughtException(Object error) {
                note("reported " + ((Throwable) error).getMessage());
            }
        });
        Scheduler.setTracing(true);
        check(!Scheduler.isRunning() && !Scheduler.isShuttingDown(), "before the first run: neither running nor ending");
        check("".equals(Scheduler.describeState()), "no state text before a run");

        scenario("refuses", Refuses.class.getName(), new Runnable() {
            public void run() {
                check(waitFor(new Cond() {
                    public boolean holds() {
                        return Scheduler.taskManagerMode() == 1;
                    }
                }, 10000), "a refused start shows the task list");
                Scheduler.destroyAllMidlets();
            }
        });
        scenario("ends in start", EndsInStart.class.getName(), null);
        check(!NetworkIndicatorHandler.isStarted(), "the network indicator handler is removed when the run ends");
        scenario("spawner", Spawner.class.getName(), null);
        final Stays[] stays = new Stays[1];
        scenario("exit key", Stays.class.getName(), new Runnable() {
            public void run() {
                waitFor(new Cond() {
                    public boolean holds() {
                        return Scheduler.midletState(1) == 7;
                    }
                }, 10000);
                stays[0] = (Stays) suiteMidlet();
                LcduiAccess.fireCommandAction(stays[0].canvas, new Command("Go", Command.SCREEN, 1));
                check(Scheduler.midletState(1) == 7, "a throwing commandAction leaves the MIDlet running");
                Scheduler.onExitKey();
                check(waitFor(new Cond() {
                    public boolean holds() {
                        return Scheduler.taskManagerMode() == 15;
                    }
                }, 10000), "the exit key once asks for confirmation");
                check(Scheduler.midletState(1) != 9, "and leaves the MIDlet alive");
                Scheduler.onExitKey();
            }
        });
        scenario("alerts", Stays.class.getName(), new Runnable() {
            public void run() {
                waitFor(new Cond() {
                    public boolean holds() {
                        return Scheduler.midletState(1) == 7;
                    }
                }, 10000);
                platformRequests();
                Scheduler.showAlert("A1", "one");
                Scheduler.showAlert("A2", "two");
                check(Scheduler.taskManagerMode() == 3 && "A1".equals(lastScreen.title), "the first alert is shown");
                lastScreen.listener.commandAction(lastScreen.commands[0], null);
                check(Scheduler.taskManagerMode() == 3 && "A2".equals(lastScreen.title),
                        "the second alert waited and is shown after the first is confirmed");
                lastScreen.listener.commandAction(lastScreen.commands[0], null);
                check(waitFor(new Cond() {
                    public boolean holds() {
                        return Scheduler.taskManagerMode() == 0 && Scheduler.midletState(1) == 7;
                    }
                }, 10000), "then the task manager leaves the front to the MIDlet");
                Scheduler.destroyAllMidlets();
            }
        });
        scenario("failing destroyApp", Stays.class.getName(), new Runnable() {
            public void run() {
                waitFor(new Cond() {
                    public boolean holds() {
                        return Scheduler.midletState(1) == 7;
                    }
                }, 10000);
                check(Scheduler.isRunning() && !Scheduler.isShuttingDown(), "a MIDlet runs: running, not ending");
                check("".equals(Scheduler.describeState()), "no state text while a run loops");
                ((Stays) suiteMidlet()).failDestroy = true;
                Scheduler.destroyAllMidlets();
            }
        });
        check(Scheduler.isShuttingDown() && !Scheduler.isRunning(), "a run over: ending until the next starts");
        check("".equals(Scheduler.describeState()), "no state text once the run ends");
        SecurityDomain.setCommandDomain("untrusted");
        answers = new String[] {"c0", "s0"};
        answerAt = 0;
        scenario("answer yes always", Asks.class.getName(), null);
        answers = new String[] {"c1", "s0"};
        answerAt = 0;
        scenario("answer no", Asks.class.getName(), null);
        answers = new String[] {"c1", "s0"};
        answerAt = 0;
        scenario("connector answer no", OpensHttp.class.getName(), null);
        answers = new String[0];
        answerAt = 0;
        scenario("stop during a question", Asks.class.getName(), new Runnable() {
            public void run() {
                check(waitFor(new Cond() {
                    public boolean holds() {
                        return Scheduler.taskManagerMode() == 5;
                    }
                }, 10000), "the question is shown");
                Scheduler.destroyAllMidlets();
            }
        });
        SecurityDomain.setCommandDomain(null);
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(0);
    }
}
