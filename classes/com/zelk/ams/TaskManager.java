/*
 * The task manager: the system MIDlet in slot 0 of every run. It owns the runtime's own
 * screens (start and end screens, the task list, system alerts, permission and push questions,
 * the exit confirmation, the system-key prompt, install hand-overs) and shows one at a time:
 * a request whose mode is not above the screen shown waits, and refresh shows the most
 * important one waiting. With nothing to show it pauses itself and leaves the front. Every
 * method runs under the scheduler lock.
 */
package com.zelk.ams;

import com.zelk.net.PlatformHooks;
import com.zelk.system.ObjectList;
import com.zelk.system.Task;
import java.util.Vector;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.midlet.MIDlet;
import javax.microedition.midlet.MIDletAccess;

public final class TaskManager extends MIDlet implements CommandListener {
    public static final int MODE_NONE = 0;
    public static final int MODE_TASK_LIST = 1;
    public static final int MODE_START_SCREEN = 2;
    public static final int MODE_ALERT = 3;
    public static final int MODE_QUESTION = 5;
    public static final int MODE_PUSH_QUESTION = 11;
    public static final int MODE_SHUTDOWN = 13;
    public static final int MODE_INSTALL = 14;
    public static final int MODE_EXIT_CONFIRM = 15;
    public static final int MODE_SYSTEM_KEY = 17;
    public static final int MODE_BACKGROUND = 18;

    /** A system alert: its title and text. */
    public static final class Notice {
        public final String title;
        public final String text;

        public Notice(String title, String text) {
            this.title = title;
            this.text = text;
        }
    }

    final Display display;
    final Command endCommand;
    final Command pauseCommand;
    final Command okCommand;
    final Command cancelCommand;
    final Command yesCommand;
    final Command noCommand;
    final Command installCommand;
    int mode;
    Object installWaiter;
    String installUrl;
    int installFlags;
    String installUserName;
    String installPassword;
    boolean shutdownNotice;
    MidletPeer exitCandidate;
    PermissionQuestion question;
    Notice alert;
    final ObjectList waitingAlerts;
    final Vector waitingPushQuestions;
    PermissionQuestion pushQuestion;
    /** The screen shown, for the commands that read its selection. */
    TaskScreen screen;
    /** The start or end screen shown, or null. */
    StartScreenCanvas startScreen;
    /** Modes entered, one letter each (tests). */
    final StringBuffer modeTrace = new StringBuffer();

    /** Registers in slot 0 and makes the commands. */
    public TaskManager() {
        endCommand = AmsText.command(243, 26, Command.STOP, 1);
        pauseCommand = AmsText.command(244, 27, Command.ITEM, 1);
        okCommand = AmsText.command(227, 9, Command.OK, 1);
        cancelCommand = AmsText.command(222, 4, Command.CANCEL, 1);
        yesCommand = AmsText.command(221, 3, Command.OK, 1);
        noCommand = AmsText.command(510, 509, Command.CANCEL, 1);
        installCommand = AmsText.command(236, 19, Command.SCREEN, 1);
        waitingAlerts = new ObjectList(10, 0);
        waitingPushQuestions = new Vector(10);
        display = Display.getDisplay(this);
    }

    protected void startApp() {
        synchronized (Scheduler.lock) {
            startAppLocked();
        }
    }

    /** startApp's work; under the lock. */
    void startAppLocked() {
        if (mode == MODE_NONE) {
            refresh(true);
        }
    }

    protected void pauseApp() {
        synchronized (Scheduler.lock) {
            setMode(MODE_NONE);
        }
    }

    protected void destroyApp(boolean unconditional) {
    }

    /** The mode shown. */
    public int getMode() {
        return mode;
    }

    /** The screen shown (tests). */
    public TaskScreen getScreen() {
        return screen;
    }

    void setMode(int m) {
        mode = m;
        modeTrace.append(m).append(' ');
        Scheduler.tellPlatform(PlatformHooks.TASK_MANAGER_MODE, m, null);
    }

    boolean isTaskListShown() {
        return mode == MODE_TASK_LIST;
    }

    /** Shows s as the task manager's screen. */
    private void present(TaskScreen s) {
        screen = s;
        startScreen = null;
        ScreenPresenter.get().show(display, s);
    }

    /** The most important waiting request, else the task list when asked, else a pause. */
    void refresh(boolean withTaskList) {
        setMode(MODE_NONE);
        if (exitCandidate != null) {
            showExitConfirm(exitCandidate);
        } else if (Scheduler.pendingInstallUrl != null) {
            showInstall(Scheduler.pendingInstallUrl, installWaiter, 1, null, null);
        } else if (shutdownNotice) {
            showShutdownNotice();
        } else if (pushQuestion != null) {
            showPushQuestion(pushQuestion);
        } else if (!waitingPushQuestions.isEmpty()) {
            showPushQuestion((PermissionQuestion) waitingPushQuestions.lastElement());
        } else if (question != null) {
            showPermissionQuestion(question);
        } else if (Scheduler.pendingQuestion != null) {
            showPermissionQuestion(Scheduler.pendingQuestion);
        } else if (alert != null) {
            setMode(MODE_ALERT);
            present(new TaskScreen(TaskScreen.ALERT, alert.title, new String[] {alert.text},
                    new Command[] {okCommand}, this));
        } else if (!waitingAlerts.isEmpty()) {
            showAlert((Notice) waitingAlerts.elementAt(0));
        } else if (withTaskList) {
            showTaskList();
        } else {
            setMode(MODE_NONE);
            MidletPeer me = MIDletAccess.peerOf(this);
            if (me.state != MidletPeer.PAUSED) {
                me.transition(MidletPeer.PAUSED);
            }
        }
    }

    /** The list of running MIDlets (mode 1). */
    void showTaskList() {
        if (mode > MODE_TASK_LIST) {
            return;
        }
        MidletPeer[] peers = Scheduler.peers();
        String[] items = new String[peers.length - 1];
        for (int i = 1; i < peers.length; i++) {
            items[i - 1] = "[" + peers[i].state + "] " + peers[i].getClassName();
        }
        present(new TaskScreen(TaskScreen.LIST, AmsText.get(130), items, new Command[] {pauseCommand, endCommand}, this));
        setMode(MODE_TASK_LIST);
    }

    /** The start or end screen of a run (mode 2); true when shown. */
    boolean showStartScreen(int kind, boolean waiting) {
        AmsCommandLine st = Main.commandState;
        if (mode >= MODE_START_SCREEN) {
            return false;
        }
        if (kind == AmsPlatform.SCREEN_RUN_START && st != null && st.select) {
            return false;
        }
        if ((kind == AmsPlatform.SCREEN_LAUNCH_SELECTED || kind == AmsPlatform.SCREEN_LAUNCH) && st != null) {
            st.startScreenParity = !st.startScreenParity;
            if (!st.startScreenParity) {
                return false;
            }
        }
        if (!AmsPlatform.startScreensEnabled()) {
            return false;
        }
        if (st != null) {
            st.select = true;
        }
        StartScreenCanvas c = new StartScreenCanvas(display, AmsPlatform.startScreenImage(kind), AmsPlatform.startScreenTime(kind),
                AmsPlatform.startScreenDismissible(kind), 0xFFFFFF);
        if (waiting) {
            c.waiter = Scheduler.lock;
        } else {
            c.listener = this;
        }
        c.keySequence = "739";
        c.keyAction = new TestRunnerSwitch();
        screen = null;
        startScreen = c;
        display.setCurrent(c);
        c.startTimer();
        setMode(MODE_START_SCREEN);
        Scheduler.showTaskManager();
        return true;
    }

    /** A system alert (mode 3), else it waits. */
    void showAlert(Notice a) {
        if (mode >= MODE_ALERT) {
            if (a != alert && !waitingAlerts.contains(a)) {
                waitingAlerts.addElement(a);
            }
            return;
        }
        alert = a;
        waitingAlerts.removeElement(a);
        setMode(MODE_ALERT);
        present(new TaskScreen(TaskScreen.ALERT, a.title, new String[] {a.text}, new Command[] {okCommand}, this));
    }

    /** A permission question (mode 5); else the scheduler keeps it pending. */
    void showPermissionQuestion(PermissionQuestion q) {
        if (mode >= MODE_QUESTION) {
            return;
        }
        question = q;
        setMode(MODE_QUESTION);
        q.show(display, okCommand, this);
        screen = q.screen;
    }

    /** A dismissed question leaves the screen (when shown) and is not shown again; under the lock. */
    void forgetQuestion(PermissionQuestion q) {
        if (question != q) {
            return;
        }
        question = null;
        if (mode == MODE_QUESTION) {
            refresh(false);
        }
    }

    /** A push question (mode 11), else it waits. */
    void showPushQuestion(PermissionQuestion q) {
        if (mode >= MODE_PUSH_QUESTION) {
            if (q != pushQuestion && !waitingPushQuestions.contains(q)) {
                waitingPushQuestions.addElement(q);
            }
            return;
        }
        pushQuestion = q;
        waitingPushQuestions.removeElement(q);
        setMode(MODE_PUSH_QUESTION);
        q.show(display, okCommand, this);
        screen = q.screen;
    }

    /** The notice that a MIDlet is being ended (mode 13). */
    void showShutdownNotice() {
        if (mode >= MODE_SHUTDOWN) {
            return;
        }
        setMode(MODE_SHUTDOWN);
        present(new TaskScreen(TaskScreen.FORM, AmsText.get(309), new String[] {AmsText.get(310)}, null, this));
    }

    /** An install request: accepted at once when nothing more important is shown (mode 14). */
    void showInstall(String url, Object waiter, int flags, String userName, String password) {
        installUrl = url;
        installWaiter = waiter;
        installFlags = flags;
        installUserName = userName;
        installPassword = password;
        if (mode < MODE_INSTALL) {
            setMode(MODE_INSTALL);
            commandAction(installCommand, null);
        }
    }

    /** Asks whether to end peer (mode 15). */
    void showExitConfirm(MidletPeer peer) {
        exitCandidate = peer;
        if (Scheduler.exitTarget == peer) {
            Scheduler.exitTarget = null;
        }
        if (peer.state == MidletPeer.DESTROY_REQUESTED || peer.state == MidletPeer.DESTROYED) {
            exitCandidate = null;
            refresh(false);
            return;
        }
        if (mode <= MODE_EXIT_CONFIRM) {
            setMode(MODE_EXIT_CONFIRM);
            present(new TaskScreen(TaskScreen.FORM, AmsText.get(431), new String[] {AmsText.get(432, new String[] {peer.getName()})},
                    new Command[] {yesCommand, noCommand}, this));
        }
    }

    /** The system-key prompt (mode 17). */
    void showSystemKeyPrompt() {
        if (mode >= MODE_SYSTEM_KEY) {
            return;
        }
        setMode(MODE_SYSTEM_KEY);
        present(new TaskScreen(TaskScreen.FORM, AmsText.get(138), new String[] {AmsText.get(139)},
                new Command[] {okCommand, cancelCommand}, this));
    }

    /** The platform asks for the background (mode 18, no screen). */
    void requestBackground() {
        if (mode >= MODE_SYSTEM_KEY) {
            return;
        }
        Scheduler.requestedState = Task.STATE_PAUSE;
        Scheduler.lock.notifyAll();
        setMode(MODE_BACKGROUND);
    }

    /** The platform gives the foreground back. */
    void requestForeground() {
        refresh(false);
        Scheduler.requestedState = Task.STATE_RUN;
        Scheduler.lock.notifyAll();
    }

    /** The notice that the runtime went to the background (mode 18). */
    void showBackgroundNotice() {
        present(new TaskScreen(TaskScreen.FORM, AmsText.get(50), new String[] {AmsText.get(140)},
                new Command[] {okCommand}, this));
        Scheduler.pauseAll();
        setMode(MODE_BACKGROUND);
    }

    /** The user's answers, by mode. */
    public void commandAction(Command c, Displayable d) {
        synchronized (Scheduler.lock) {
            if (c == StartScreenCanvas.doneCommand && mode != MODE_START_SCREEN) {
                return;
            }
            switch (mode) {
                case MODE_TASK_LIST:
                    taskListCommand(c);
                    break;
                case MODE_START_SCREEN:
                    if (c == StartScreenCanvas.doneCommand) {
                        startScreen = null;
                        refresh(false);
                    }
                    break;
                case MODE_ALERT:
                    if (c == okCommand) {
                        alert = null;
                        refresh(false);
                    }
                    break;
                case MODE_QUESTION:
                    question.commandAction(c, d);
                    if (question.answered) {
                        PermissionQuestion q = question;
                        q.finish();
                        if (Scheduler.pendingQuestion == q) {
                            Scheduler.pendingQuestion = null;
                        }
                        question = null;
                        refresh(false);
                    }
                    break;
                case MODE_PUSH_QUESTION:
                    pushQuestion.commandAction(c, d);
                    if (pushQuestion.answered) {
                        answerPush(pushQuestion.finish());
                    }
                    break;
                case MODE_INSTALL:
                    installCommand(c);
                    break;
                case MODE_EXIT_CONFIRM:
                    if (c == yesCommand || c == noCommand) {
                        MidletPeer p = exitCandidate;
                        if (c == yesCommand) {
                            Scheduler.destroyNow(p);
                            shutdownNotice = true;
                        }
                        p.exitRequests = 0;
                        exitCandidate = null;
                        Scheduler.lock.notifyAll();
                        refresh(false);
                    }
                    break;
                case MODE_SYSTEM_KEY:
                    if (c == okCommand) {
                        showBackgroundNotice();
                    } else if (c == cancelCommand) {
                        refresh(false);
                    }
                    break;
                case MODE_BACKGROUND:
                    if (c == okCommand) {
                        Scheduler.resumeAll();
                        refresh(false);
                    }
                    break;
                default:
                    break;
            }
        }
    }

    /** A command of the task list on the selected MIDlet; under the lock. */
    private void taskListCommand(Command c) {
        MidletPeer[] peers = Scheduler.peers();
        int slot = (screen == null ? 0 : screen.selected) + 1;
        if (slot < 1 || slot >= peers.length) {
            return;
        }
        MidletPeer p = peers[slot];
        if (c == endCommand) {
            if (p.state == MidletPeer.DESTROY_REQUESTED) {
                p.setState(MidletPeer.DESTROYED);
            } else {
                p.transition(MidletPeer.DESTROY_REQUESTED);
            }
        } else if (c == pauseCommand) {
            p.transition(MidletPeer.PAUSE_REQUESTED);
        } else if (c == null || c.getCommandType() == Command.SCREEN || c == SELECT) {
            p.transition(MidletPeer.START_REQUESTED);
            Scheduler.primary = p;
            setMode(MODE_NONE);
            MIDletAccess.peerOf(this).transition(MidletPeer.PAUSED);
        }
        Scheduler.lock.notifyAll();
    }

    /** The selection command of the task list. */
    public static final Command SELECT = new Command("", Command.SCREEN, 0);

    /** The install hand-over's answer; under the lock. */
    private void installCommand(Command c) {
        Object waiter = installWaiter;
        AmsCommandLine st = Main.commandState;
        if (c == installCommand) {
            if (st != null) {
                st.url = Scheduler.pendingInstallUrl;
                st.nextCommand = AmsCommandLine.MANAGER_INSTALL;
            }
            Scheduler.pendingInstallUrl = null;
            if (waiter == null) {
                Scheduler.destroyAllMidlets();
                refresh(true);
            } else {
                Scheduler.installMustExit = true;
                refresh(false);
            }
        } else if (c == cancelCommand) {
            Scheduler.pendingInstallUrl = null;
            Scheduler.installMustExit = false;
            refresh(false);
        } else {
            return;
        }
        if (waiter != null) {
            synchronized (waiter) {
                waiter.notifyAll();
            }
        }
        installWaiter = null;
    }

    /**
     * Keeps the answer to a push question for its group (auto invocation): "always" and
     * "never" go into the store (the suite's selector entry) and outlive the run; a session
     * answer is not stored but makes the launched run grant the group for its session (the
     * command state's nextGrantAutoInvocation); a one-time answer keeps nothing.
     */
    public static void recordPushAnswer(DomainPermissions perms, int group, int answer, PermissionChoiceStore store,
            AmsCommandLine state) throws java.io.IOException {
        if (answer == PermissionTable.MODE_SESSION && state != null) {
            state.nextGrantAutoInvocation = true;
        }
        if (perms != null && answer >= 0) {
            perms.setGroupMode(group, answer, store);
        }
    }

    /** The answer to a push question: a granted one launches the pushed MIDlet. */
    void answerPush(int answer) {
        if (pushQuestion == null) {
            return;
        }
        PermissionQuestion q = pushQuestion;
        waitingPushQuestions.removeElement(pushQuestion);
        pushQuestion = null;
        try {
            recordPushAnswer(q.permissions, q.group, answer,
                    q.suiteEntry == null ? null : InstalledSuite.choiceStore(q.suiteEntry), Main.commandState);
        } catch (java.io.IOException e) {
            Scheduler.note("push answer not saved: " + e);
        }
        PushLaunch.answered(q, answer);
        refresh(answer >= PermissionTable.MODE_ONESHOT);
    }
}
