/*
 * The MIDlet scheduler: runs one suite run at a time on the main Java thread. It starts the
 * toolkit's services, makes the task manager (slot 0) and the suite's MIDlet (slot 1), then
 * loops over the run state the operating system asks for and the MIDlets' states until only
 * the task manager is left, choosing the foreground MIDlet on the way. It also serves the
 * requests that reach the application manager while MIDlets run (exit key, rotation, install
 * requests, permission checks) and answers queries about the running suite.
 */
package com.zelk.ams;

import com.zelk.compiler.Linkage;
import com.zelk.net.NetSecurity;
import com.zelk.net.PlatformHooks;
import com.zelk.net.PlatformRequests;

import com.zelk.media.ContentTypeRegistry;
import com.zelk.midp.MIDPToolkit;
import com.zelk.midp.lcdui.NetworkIndicatorHandler;
import com.zelk.midp.lcdui.LcduiHooks;
import com.zelk.midp.lcdui.NativeUi;
import com.zelk.midp.lcdui.SchedulerHook;
import com.zelk.midp.lcdui.ScreenRotation;
import com.zelk.system.DeviceProperties;
import com.zelk.system.EventDispatcher;
import com.zelk.system.NativeEventQueue;
import com.zelk.system.SystemEventSink;
import com.zelk.system.Task;
import com.zelk.system.TaskRequestBroker;
import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.midlet.MIDlet;
import javax.microedition.midlet.MIDletAccess;

public final class Scheduler {
    /** The one scheduler lock: guards every static here and every peer's state. */
    public static final Object lock = new Object();

    static SecurityDomain suite;
    static String suiteStorageName;
    static MidletPeer[] midlets;
    static int count;
    static int constructed;
    static MidletPeer foreground;
    static MidletPeer primary;
    static MidletPeer behindTaskManager;
    static MidletPeer savedForeground;
    static MidletPeer exitTarget;
    static TaskManager taskManager;
    static String pendingInstallUrl;
    static PermissionQuestion pendingQuestion;
    /** The phases of the Java side: before the first run, while a run loops, while it ends. */
    static final int PHASE_BEFORE_RUN = 1;
    static final int PHASE_RUNNING = 2;
    static final int PHASE_ENDING = 3;

    static int phase = PHASE_BEFORE_RUN;
    /** Exit keys that came before the run's MIDlet ran (PHASE_BEFORE_RUN). */
    static int exitKeysBeforeRun;
    /** Exit keys that came while the run ended into a launch, for the launched MIDlet. */
    static int exitKeysForLaunch;
    /** This side's queue is unregistered: exit keys for the launch go to the native side. */
    static boolean launchHandedOver;
    /** The VM states (Task.STATE_*) applied to the MIDlets, asked for, and last told the task. */
    static int appliedState;
    static int requestedState;
    static int reportedState;
    static boolean requestFromOs;
    static boolean installMustExit;
    static boolean inBackground;

    /** Optional trace of lifecycle changes (tests). */
    private static StringBuffer trace;

    /** The adapter through which the LCDUI code and the event dispatcher reach the scheduler. */
    private static final Hooks hooks = new Hooks();

    /** No instances. */
    private Scheduler() {
    }

    /** Forwards the hooks of the LCDUI code and the event dispatcher. */
    static final class Hooks implements SchedulerHook, SystemEventSink {
        public void setDisplayHold(Object display, boolean wanted) {
            Scheduler.setDisplayHold((Display) display, wanted);
        }

        public void showSystemKeyPrompt() {
            Scheduler.showSystemKeyPrompt();
        }

        public void suspendVm() {
            Scheduler.suspendVm();
        }

        public void resumeVm() {
            Scheduler.resumeVm();
        }

        public void onExitKey() {
            Scheduler.onExitKey();
        }

        public void setScreenRotation(int r) {
            Scheduler.setScreenRotation(r);
        }
    }

    /** Starts (true) or stops recording state changes into a trace (tests). */
    public static void setTracing(boolean on) {
        synchronized (lock) {
            trace = on ? new StringBuffer() : null;
        }
    }

    /** The trace recorded since the last call. */
    public static String takeTrace() {
        synchronized (lock) {
            if (trace == null) {
                return "";
            }
            String s = trace.toString();
            trace.setLength(0);
            return s;
        }
    }

    /** Records one line of the trace; under the lock. With "com.zelk.ams.trace" set it is printed. */
    static void note(String s) {
        if (trace != null) {
            trace.append(s).append('\n');
        }
        if (printTrace) {
            System.err.println("ams: " + s);
        }
    }

    /** Records one line of the trace from outside the lock (the code loader's choice). */
    static void noteOutside(String s) {
        synchronized (lock) {
            note(s);
        }
    }

    /** Whether the trace goes to the console (traceSetting). */
    static boolean printTrace = traceSetting();

    /** Whether the property "com.zelk.ams.trace" turns the manager's trace on: 1 is on, 0 off. */
    static boolean traceSetting() {
        return "1".equals(System.getProperty("com.zelk.ams.trace"));
    }

    /**
     * The porting hook: only code 10 acts here, handing a "tel:", "http:" or "https:" URL to
     * the main window (answer 9); every other call answers 0 and does nothing.
     */
    public static int tellPlatform(int code, int subcode, Object object) {
        return PlatformRequests.nativeRequest(code, subcode, object);
    }

    // ---- starting and ending ----

    /** Runs the suite's MIDlet and returns when the run is over. */
    public static void schedule(SecurityDomain s) {
        synchronized (lock) {
            if (suite != null || count > 0) {
                throw new RuntimeException("Suite already scheduled");
            }
            suite = s;
            midlets = new MidletPeer[5];
            count = 0;
            constructed = 0;
            foreground = null;
            primary = null;
            behindTaskManager = null;
            savedForeground = null;
            exitTarget = null;
            pendingInstallUrl = null;
            pendingQuestion = null;
            inBackground = false;
            exitKeysBeforeRun = 0;
            exitKeysForLaunch = 0;
            launchHandedOver = false;
        }
        RunningSuite.setCurrentSuitePath(s.getStoragePath());
        MIDPToolkit toolkit = MIDPToolkit.getToolkit();
        // The sink is in place before the queue registers: an exit key pressed while the
        // previous side handed over waits in the queue for the first word the dispatcher takes.
        EventDispatcher.setSystemEventSink(hooks);
        if (toolkit != null) {
            EventDispatcher.start(toolkit);
        }
        LcduiHooks.setScheduler(hooks);
        TaskRequestBroker.getInstance().startWorker();
        AmsEventHandler.register();
        ContentTypeRegistry.startMedia();
        PushLaunch.runStarts(s);
        NetSecurity.setGate(new SchedulerNetGate());
        try {
            runLoop(s);
        } finally {
            NetSecurity.setGate(null);
            PushLaunch.runEnds();
            NetworkIndicatorHandler.stop();
            if (toolkit != null) {
                toolkit.shutdown();
            }
            synchronized (lock) {
                // The queue is unregistered and its words handled: the exit keys for the
                // launched MIDlet go back to the native side, which holds them for the queue
                // of the side that starts next.
                launchHandedOver = true;
                for (; exitKeysForLaunch > 0; exitKeysForLaunch--) {
                    postExitKey();
                }
            }
            EventDispatcher.setSystemEventSink(null);
            LcduiHooks.setScheduler(null);
            AmsEventHandler.unregister();
            RunningSuite.setCurrentSuitePath(null);
            Display tmDisplay = null;
            synchronized (lock) {
                if (taskManager != null) {
                    tmDisplay = MIDletAccess.peerOf(taskManager).getDisplay();
                }
                suite = null;
                appliedState = Task.STATE_STOP;
                count = 0;
                midlets = null;
                taskManager = null;
                foreground = null;
                primary = null;
            }
            if (tmDisplay != null) {
                // The task manager is never ended; its Display closes with the run.
                if (LcduiAccess.getForegroundDisplay() == tmDisplay) {
                    LcduiAccess.switchForeground(tmDisplay, null);
                }
                LcduiAccess.setDisplayActive(tmDisplay, false);
            }
        }
    }

    /** Steps 3 to 17 of a run. */
    private static void runLoop(SecurityDomain s) {
        MIDletMap caller = MIDletMap.currentMidletMap();
        MIDletMap.setCurrentMidletMap(new MIDletMap(true));
        try {
            LcduiAccess.initDisplay("com.zelk.ams.TaskManager", null);
            taskManager = new TaskManager();
        } finally {
            MIDletMap.setCurrentMidletMap(caller);
        }
        synchronized (lock) {
            midlets[0].setState(MidletPeer.PAUSED);
            AmsCommandLine st = Main.commandState;
            int kind = AmsPlatform.SCREEN_RUN_START;
            if (st != null && st.command == AmsCommandLine.RUN) {
                kind = st.select ? AmsPlatform.SCREEN_LAUNCH_SELECTED : AmsPlatform.SCREEN_LAUNCH;
            }
            taskManager.showStartScreen(kind, false);
        }
        suiteStorageName = s.storageName;
        Task task = Task.current();
        if (task != null && task.signalEvent().intValue() == Task.STATE_STOP) {
            return;
        }
        synchronized (lock) {
            requestedState = Task.STATE_RUN;
            NetworkIndicatorHandler.start();
        }
        createSuiteMidlet(s, caller);
        synchronized (lock) {
            reportedState = Task.STATE_PAUSE;
            appliedState = Task.STATE_PAUSE;
            requestedState = Task.STATE_RUN;
            primary = count > 1 ? midlets[1] : null;
            phase = PHASE_RUNNING;
            if (exitKeysBeforeRun > 0) {
                // The key that came while the MIDlet was made is for it now it runs.
                postExitKey();
            }
            loop();
            phase = PHASE_ENDING;
            if (reportedState >= Task.STATE_RUN) {
                AmsCommandLine st = Main.commandState;
                int kind = AmsPlatform.SCREEN_RUN_END;
                if (st != null && st.command == AmsCommandLine.RUN) {
                    kind = AmsPlatform.SCREEN_DIRECT_RUN_END;
                } else if (st != null && st.nextCommand == AmsCommandLine.RUN) {
                    kind = st.select ? AmsPlatform.SCREEN_LAUNCH_SELECTED : AmsPlatform.SCREEN_LAUNCH;
                }
                if (taskManager.showStartScreen(kind, true)) {
                    try {
                        lock.wait(END_GRACE_MS);
                    } catch (InterruptedException e) {
                        // the wait ends early
                    }
                }
            }
        }
    }

    /** Step 7: the suite's MIDlet in a fresh untrusted context. */
    private static void createSuiteMidlet(SecurityDomain s, MIDletMap caller) {
        MIDletMap.setCurrentMidletMap(new MIDletMap(false));
        try {
            if (!"manager_".equals(s.storageName)) {
                tellPlatform(PlatformHooks.MIDLET, PlatformHooks.SUITE_STARTS, Boolean.TRUE);
            }
            Class c = Class.forName(s.midletClassName);
            if (!MIDlet.class.isAssignableFrom(c)) {
                throw new ClassCastException(s.midletClassName);
            }
            Display d = LcduiAccess.initDisplay(s.midletClassName, s.attributes);
            c.newInstance();
            LcduiAccess.clearDisplayFlag(d);
            synchronized (lock) {
                if (count > 1) {
                    midlets[1].setStorageName(s.storageName);
                }
            }
            MIDletMap.setCurrentMidletMap(caller);
        } catch (Throwable t) {
            MIDletMap.setCurrentMidletMap(caller);
            String message = AmsText.get(145, new String[] {describeFailure(t)});
            synchronized (lock) {
                note("create failed " + t);
                if (count > 1 && midlets[1] != taskManagerPeer()) {
                    midlets[1].setState(MidletPeer.DESTROYED);
                }
            }
            if (Main.MANAGER_STORAGE_NAME.equals(s.storageName)) {
                // Nothing lies beneath the manager to come back to: its failure, said in one
                // line, ends the run (no alert waits for a key) with a failure status.
                System.err.println(AmsText.get(49) + ": " + message);
                Main.managerFailed();
                return;
            }
            reportFailure(AmsText.get(49), message);
        }
    }

    /**
     * How long a MIDlet asked to end (DESTROY_REQUESTED) may take before it counts as ended: the time the
     * end screen of a run waits too. A startApp, pauseApp or destroyApp still running then is
     * left to the end of the VM, as every other thread of the MIDlet is.
     */
    static final int END_GRACE_MS = 5000;

    /**
     * Ends every MIDlet whose time to end has run out; true when one was. Else the time to
     * wait for the next such deadline in milliseconds (0: none pending) goes into wait[0].
     * Under the lock.
     */
    static boolean endOverdue(long[] wait) {
        long now = System.currentTimeMillis();
        long next = 0;
        for (int i = count - 1; i >= 1; i--) {
            MidletPeer p = midlets[i];
            if (p.state != MidletPeer.DESTROY_REQUESTED || p.endBy == 0) {
                continue;
            }
            if (p.endBy <= now) {
                note("ended without destroyApp " + p.getClassName());
                p.setState(MidletPeer.DESTROYED);
                lock.notifyAll();
                return true;
            }
            if (next == 0 || p.endBy - now < next) {
                next = p.endBy - now;
            }
        }
        wait[0] = next;
        return false;
    }

    /** Steps 9 to 16; under the lock. */
    private static void loop() {
        while (count > 1) {
            try {
                step();
            } catch (InterruptedException e) {
                // woken early: go round again
            } catch (Exception e) {
                System.err.println("Scheduler.schedule Exception: " + e);
                e.printStackTrace();
            }
        }
    }

    /** One round of the loop; under the lock. */
    private static void step() throws InterruptedException {
        long[] untilEnd = new long[1];
        if (endOverdue(untilEnd)) {
            return;
        }
        if (appliedState == Task.STATE_STOP) {
            requestedState = Task.STATE_STOP;
        }
        Task task = Task.current();
        while (appliedState != requestedState && task != null) {
            int answer = task.requestState(requestedState, requestFromOs ? 1 : 0);
            if (answer == Task.REQUEST_RECORDED) {
                break;
            } else if (answer == Task.REQUEST_ALREADY) {
                reportedState = requestedState;
                break;
            } else if (answer == Task.REQUEST_ABOVE_ALLOWED) {
                requestedState = task.signalEvent().intValue();
                requestFromOs = true;
            }
        }
        if (appliedState != requestedState) {
            if (requestedState == Task.STATE_STOP) {
                destroyAllMidlets();
                if (Main.commandState != null) {
                    Main.commandState.nextCommand = AmsCommandLine.IDLE;
                }
            } else if (requestedState == Task.STATE_PAUSE) {
                pauseAll();
            } else if (appliedState == Task.STATE_PAUSE) {
                resumeAll();
            }
            appliedState = requestedState;
        }
        MidletPeer tm = taskManagerPeer();
        if (reportedState == Task.STATE_RUN || appliedState == Task.STATE_RUN) {
            if (foreground == tm && taskManager.isTaskListShown()) {
                for (int i = 1; i < count; i++) {
                    if (midlets[i].state == MidletPeer.ACTIVE) {
                        tm.setState(MidletPeer.PAUSED);
                        break;
                    }
                }
            }
            if (foreground == null || (foreground.state != MidletPeer.FOREGROUND && foreground != primary)) {
                setForeground(chooseForeground());
            } else if (foreground.state == MidletPeer.ACTIVE) {
                foreground.setState(MidletPeer.FOREGROUND);
            }
        } else if (foreground != null) {
            MidletPeer was = foreground;
            setForeground(null);
            primary = was == tm ? null : was;
        }
        MidletPeer top = pickHighest();
        int implied = -1;
        switch (top.state) {
            case MidletPeer.CREATED:
                if (appliedState <= Task.STATE_PAUSE) {
                    top.setState(MidletPeer.PAUSED);
                    top.savedState = MidletPeer.CREATED;
                } else {
                    top.transition(MidletPeer.START_REQUESTED);
                }
                return;
            case MidletPeer.FOREGROUND:
                implied = Task.STATE_RUN;
                if (exitTarget != null) {
                    MidletPeer target = exitTarget;
                    if (target.state == MidletPeer.DESTROYED) {
                        exitTarget = null;
                        return;
                    }
                    if (target.state == MidletPeer.DESTROY_REQUESTED) {
                        exitTarget = null;
                        destroyNow(target);
                        return;
                    }
                    taskManager.showExitConfirm(target);
                    showTaskManager();
                    return;
                }
                break;
            case MidletPeer.ACTIVE:
                implied = Task.STATE_BEHIND;
                break;
            case MidletPeer.PAUSED:
                if (appliedState == Task.STATE_PAUSE) {
                    implied = Task.STATE_PAUSE;
                    break;
                }
                taskManager.showTaskList();
                showTaskManager();
                return;
            default:
                break;
        }
        if (reportedState != appliedState && implied == appliedState && task != null) {
            reportedState = appliedState;
            task.enterState(appliedState, requestFromOs ? 1 : 0);
        }
        if (untilEnd[0] > 0) {
            lock.wait(untilEnd[0]);
        } else {
            lock.wait();
        }
    }

    /** The MIDlet with the highest state, the earliest slot winning ties; under the lock. */
    static MidletPeer pickHighest() {
        MidletPeer best = midlets[0];
        for (int i = 1; i < count; i++) {
            if (midlets[i].state > best.state) {
                best = midlets[i];
            }
        }
        return best;
    }

    /** The task manager's peer, or null before it registered. */
    static MidletPeer taskManagerPeer() {
        return count > 0 && taskManager != null ? MIDletAccess.peerOf(taskManager) : (count > 0 ? midlets[0] : null);
    }

    /** The MIDlet in slot i, or null (tests and tools). */
    public static MIDlet midletAt(int i) {
        synchronized (lock) {
            return midlets != null && i >= 0 && i < count ? midlets[i].midlet : null;
        }
    }

    /** The state of the MIDlet in slot i, or -1 (tests and tools). */
    public static int midletState(int i) {
        synchronized (lock) {
            return midlets != null && i >= 0 && i < count ? midlets[i].state : -1;
        }
    }

    /** The task manager's mode, or -1 outside a run (tests and tools). */
    public static int taskManagerMode() {
        synchronized (lock) {
            return taskManager == null ? -1 : taskManager.getMode();
        }
    }

    // ---- the table ----

    /** Called by every peer's constructor: slot 0 for the task manager, then the others. */
    public static void register(MidletPeer peer) {
        MIDlet m = peer.midlet;
        String name = m.getClass().getName();
        boolean system = m instanceof TaskManager || m instanceof Dialogue || name.equals("com.zelk.ams.Manager")
                || name.equals("com.zelk.ams.TCKRunner");
        synchronized (lock) {
            if (midlets == null) {
                throw new SecurityException("No MIDlet run in progress");
            }
            if (count != 0 && !system) {
                tellPlatform(PlatformHooks.MIDLET, PlatformHooks.MIDLET_REGISTERED, Boolean.TRUE);
            }
            if (!(m instanceof Dialogue) && constructed >= 2
                    && (Main.commandState == null || !Main.commandState.allowSpawn)) {
                throw new SecurityException("Spawning a MIDlet not permitted");
            }
            constructed++;
            if (count == midlets.length) {
                MidletPeer[] bigger = new MidletPeer[count + 5];
                System.arraycopy(midlets, 0, bigger, 0, count);
                midlets = bigger;
            }
            midlets[count++] = peer;
            note("register " + peer.getClassName());
            lock.notifyAll();
        }
        if (peer.display != null) {
            LcduiAccess.setDisplayActive(peer.display, true);
        }
    }

    /** Called when a peer reaches state 9: it leaves the table; under the lock. */
    static void unregister(MidletPeer peer) {
        note("destroyed " + peer.getClassName());
        if (peer == foreground) {
            if (peer.display != null) {
                LcduiAccess.switchForeground(peer.display, null);
            }
            foreground = null;
        }
        if (primary == peer) {
            primary = null;
        }
        if (behindTaskManager == peer) {
            behindTaskManager = null;
        }
        if (savedForeground == peer) {
            savedForeground = null;
        }
        if (exitTarget == peer) {
            exitTarget = null;
        }
        for (int i = 0; i < count; i++) {
            if (midlets[i] == peer) {
                midlets[i] = midlets[count - 1];
                midlets[count - 1] = null;
                count--;
                break;
            }
        }
        if (peer.display != null) {
            LcduiAccess.setDisplayActive(peer.display, false);
        }
        if (taskManager != null && foreground == taskManagerPeer() && taskManager.isTaskListShown()) {
            taskManager.refresh(true);
        }
        lock.notifyAll();
    }

    /** A peer left the active states: the foreground fields forget it; under the lock. */
    static void forgetActive(MidletPeer peer) {
        if (primary == peer) {
            primary = null;
        }
        if (behindTaskManager == peer) {
            behindTaskManager = null;
        }
    }

    /** The MIDlets of the run, slot order (tests and the task list); under the lock. */
    static MidletPeer[] peers() {
        MidletPeer[] out = new MidletPeer[count];
        System.arraycopy(midlets, 0, out, 0, count);
        return out;
    }

    // ---- foreground ----

    /** Puts peer (or nothing) in front; under the lock. */
    static void setForeground(MidletPeer peer) {
        MidletPeer tm = taskManagerPeer();
        if (peer != tm) {
            primary = peer;
        }
        if (peer != foreground) {
            if (foreground != null && foreground.state == MidletPeer.FOREGROUND) {
                foreground.setState(MidletPeer.ACTIVE);
            }
            if (peer == null) {
                tellPlatform(PlatformHooks.FOREGROUND, PlatformHooks.FOREGROUND_MANAGER, null);
            } else {
                boolean manager = "manager_".equals(peer.storageName);
                tellPlatform(PlatformHooks.FOREGROUND,
                        manager ? PlatformHooks.FOREGROUND_MANAGER : PlatformHooks.FOREGROUND_MIDLET,
                        peer.getClassName());
                tellPlatform(PlatformHooks.MIDLET, manager ? PlatformHooks.FRONT_MANAGER
                        : peer == tm ? PlatformHooks.FRONT_TASK_MANAGER : PlatformHooks.FRONT_MIDLET, Boolean.TRUE);
            }
            resetDeviceState();
            Display old = foreground != null ? LcduiAccess.getForegroundDisplay() : null;
            LcduiAccess.switchForeground(old, peer != null ? peer.display : null);
            note("foreground " + (peer == null ? "none" : peer.getClassName()));
        }
        foreground = peer;
        if (peer != null && peer.state == MidletPeer.ACTIVE) {
            peer.setState(MidletPeer.FOREGROUND);
        }
        lock.notifyAll();
    }

    /** The MIDlet that should be in front now, or null; under the lock. */
    static MidletPeer chooseForeground() {
        MidletPeer tm = taskManagerPeer();
        if (tm != null && tm.state >= MidletPeer.ACTIVE && tm.state != MidletPeer.CREATED
                && tm.state != MidletPeer.DESTROYED) {
            return tm;
        }
        if (primary != null) {
            return primary;
        }
        if (behindTaskManager != null) {
            MidletPeer p = behindTaskManager;
            behindTaskManager = null;
            return p;
        }
        if (foreground != null && foreground.state == MidletPeer.ACTIVE && foreground.foregroundRequested) {
            return foreground;
        }
        MidletPeer lowest = null;
        for (int i = count - 1; i >= 1; i--) {
            MidletPeer p = midlets[i];
            if (p.state == MidletPeer.ACTIVE) {
                if (p.foregroundRequested) {
                    return p;
                }
                lowest = p;
            }
        }
        if (foreground != null && foreground.state == MidletPeer.ACTIVE) {
            return foreground;
        }
        return lowest;
    }

    /** Brings the task manager to the front; under the lock. */
    static void showTaskManager() {
        MidletPeer tm = taskManagerPeer();
        if (foreground != tm) {
            behindTaskManager = foreground;
        }
        taskManager.startAppLocked();
        if (tm.state < MidletPeer.ACTIVE) {
            tm.setState(MidletPeer.ACTIVE);
        }
        setForeground(tm);
    }

    /** A Display asks for the foreground (true) or the background (false). */
    static void setDisplayHold(Display display, boolean wanted) {
        synchronized (lock) {
            if (foreground == null || midlets == null) {
                return;
            }
            MidletPeer owner = null;
            for (int i = 0; i < count; i++) {
                if (midlets[i].display == display) {
                    owner = midlets[i];
                }
            }
            if (owner == null) {
                return;
            }
            owner.foregroundRequested = wanted;
            if (!foreground.foregroundRequested && foreground.state == MidletPeer.FOREGROUND
                    && (foreground == owner || wanted)) {
                foreground.setState(MidletPeer.ACTIVE);
                if (primary == foreground) {
                    primary = null;
                }
                lock.notifyAll();
            }
        }
    }

    /** After a successful startApp of a MIDlet that asked for the front; under the lock. */
    static void yieldForegroundTo(MidletPeer peer) {
        if (foreground != null && foreground != peer && foreground.state == MidletPeer.FOREGROUND
                && !foreground.foregroundRequested) {
            foreground.setState(MidletPeer.ACTIVE);
        }
    }

    /** Switches the vibrator off and resets the backlight where the device has them. */
    public static void resetDeviceState() {
        try {
            if (DeviceProperties.isSupported(6)) {
                DeviceProperties.setInt(6, -1);
            }
            if (DeviceProperties.isSupported(1)) {
                DeviceProperties.setBooleanProperty(1, false);
            }
        } catch (RuntimeException e) {
            // the device settings are best effort
        }
    }

    // ---- requests ----

    /**
     * Posts the exit key's word through this side's queue: into the queue while it is
     * registered, else to the native side, which holds it for the next side's queue.
     */
    private static void postExitKey() {
        EventDispatcher.postEvent(NativeEventQueue.keyReleased(EventDispatcher.EXIT_KEY));
    }

    /** The exit key. */
    public static void onExitKey() {
        Manager manager = null;
        synchronized (lock) {
            note("exit key");
            if (phase == PHASE_RUNNING && foreground != null && foreground.midlet instanceof Manager) {
                manager = Manager.instance;
            }
        }
        if (manager != null) {
            // The manager's own screens decide what the key means (up a folder, cancel, end).
            manager.onExitKey();
            return;
        }
        synchronized (lock) {
            if (phase == PHASE_BEFORE_RUN) {
                // The run's MIDlet is still being made (its side has just started, or its
                // constructor runs): the first key waits until it runs, as it would for a
                // MIDlet still starting; a second ends the start, so that a constructor that
                // never returns cannot keep the process.
                if (++exitKeysBeforeRun < 2) {
                    return;
                }
                if (Main.commandState != null) {
                    Main.commandState.nextCommand = AmsCommandLine.IDLE;
                }
                Main.exit();
                return;
            }
            if (phase == PHASE_ENDING && Main.commandState != null
                    && Main.commandState.nextCommand == AmsCommandLine.RUN) {
                // The run ends into the launch of a MIDlet (its start screen may show): the key
                // is for that MIDlet, whose side starts next.
                if (launchHandedOver) {
                    postExitKey();
                } else {
                    exitKeysForLaunch++;
                }
                return;
            }
            if (phase != PHASE_RUNNING) {
                return;
            }
            // Without a MIDlet in front (one still starting, or ending) the key is for the
            // suite's MIDlet, so a startApp that never returns cannot keep the key from it.
            MidletPeer tm = taskManagerPeer();
            MidletPeer target = foreground == null || foreground == tm ? (count > 1 ? midlets[1] : null) : foreground;
            if (target == null) {
                return;
            }
            target.exitRequests++;
            if (target.exitRequests >= 2) {
                destroyNow(target);
            } else {
                exitTarget = target;
            }
            lock.notifyAll();
        }
    }

    /** The system key: the task manager's prompt. */
    static void showSystemKeyPrompt() {
        synchronized (lock) {
            if (taskManager != null) {
                taskManager.showSystemKeyPrompt();
            }
        }
    }

    /** The platform sends the runtime to the background. */
    static void suspendVm() {
        synchronized (lock) {
            if (taskManager != null) {
                taskManager.requestBackground();
            }
        }
    }

    /** The platform brings the runtime back. */
    static void resumeVm() {
        synchronized (lock) {
            if (taskManager != null) {
                taskManager.requestForeground();
            }
        }
    }

    /** The run state the operating system (or the task manager) asks for. */
    public static void setRunState(int state, boolean fromOs) {
        synchronized (lock) {
            note("run state " + state);
            requestedState = state;
            requestFromOs = fromOs;
            lock.notifyAll();
        }
    }

    /**
     * A new screen rotation (index 0..3): the rotation state is set and applied (the display
     * turns and its size is read again), then every MIDlet's Display shows its screen again.
     * False when the state or the display refused it.
     */
    public static boolean setScreenRotation(int r) {
        synchronized (lock) {
            if (r == ScreenRotation.getState()) {
                return true;
            }
            try {
                note("rotation " + r);
                ScreenRotation.setState(r);
                ScreenRotation.apply();
                for (int i = 0; i < count; i++) {
                    if (midlets[i].display != null) {
                        LcduiAccess.displayRotated(midlets[i].display);
                    }
                }
                if (foreground != null && foreground.display != null) {
                    LcduiAccess.peekForegroundDisplay();
                }
            } catch (RuntimeException e) {
                return false;
            }
            return true;
        }
    }

    /** Pauses every MIDlet (the VM goes to the background); under the lock. */
    static void pauseAll() {
        if (inBackground) {
            return;
        }
        inBackground = true;
        for (int i = 1; i < count; i++) {
            MidletPeer p = midlets[i];
            p.savedState = p.state;
            if (p.state == MidletPeer.START_REQUESTED || p.state == MidletPeer.CREATED) {
                p.setState(MidletPeer.PAUSED);
            } else if (p.state == MidletPeer.STARTING || p.state == MidletPeer.ACTIVE) {
                p.transition(MidletPeer.PAUSE_REQUESTED);
            } else if (p.state == MidletPeer.FOREGROUND) {
                savedForeground = p;
                p.transition(MidletPeer.PAUSE_REQUESTED);
            }
        }
    }

    /** Starts again what pauseAll paused; under the lock. */
    static void resumeAll() {
        inBackground = false;
        if (savedForeground != null) {
            primary = savedForeground;
            savedForeground = null;
        }
        for (int i = 1; i < count; i++) {
            MidletPeer p = midlets[i];
            if (p.savedState >= MidletPeer.START_REQUESTED && p.savedState <= MidletPeer.CREATED) {
                if (p.state == MidletPeer.PAUSE_REQUESTED) {
                    p.setState(MidletPeer.ACTIVE);
                } else {
                    p.transition(MidletPeer.START_REQUESTED);
                }
            }
        }
        lock.notifyAll();
    }

    /** Ends every MIDlet but the task manager; a waiting question is denied. */
    public static void destroyAllMidlets() {
        synchronized (lock) {
            if (pendingQuestion != null) {
                pendingQuestion.dismiss();
                pendingQuestion = null;
            }
            for (int i = count - 1; i >= 1; i--) {
                if (i < count) {
                    midlets[i].transition(MidletPeer.DESTROY_REQUESTED);
                }
            }
            lock.notifyAll();
        }
    }

    /** Ends peer at once: state 9 when it is already ending, else its destroyApp. */
    public static void destroyNow(MidletPeer peer) {
        synchronized (lock) {
            if (peer.state == MidletPeer.DESTROYED) {
                return;
            }
            dismissQuestionOf(peer);
            if (peer.state == MidletPeer.DESTROY_REQUESTED) {
                peer.setState(MidletPeer.DESTROYED);
            } else {
                peer.transition(MidletPeer.DESTROY_REQUESTED);
            }
            lock.notifyAll();
        }
    }

    /**
     * A MIDlet being ended no longer waits for the user: the question its thread asked (say
     * from startApp) is dismissed, so that call ends with a denial and destroyApp can follow;
     * the task manager stops showing it. Under the lock.
     */
    private static void dismissQuestionOf(MidletPeer peer) {
        PermissionQuestion q = pendingQuestion;
        if (q == null || q.askerContext == null || q.askerContext != peer.context) {
            return;
        }
        note("question dismissed for " + peer.getClassName());
        q.dismiss();
        pendingQuestion = null;
        if (taskManager != null) {
            taskManager.forgetQuestion(q);
        }
    }

    /** A system alert, shown by the task manager. */
    public static void showAlert(String title, String text) {
        synchronized (lock) {
            if (taskManager != null) {
                taskManager.showAlert(new TaskManager.Notice(title, text));
                showTaskManager();
            }
        }
    }

    /** An install request handed to the task manager. */
    public static void installFile(String descriptor, String jar) {
        install(descriptor != null ? descriptor : jar, jar, null, true);
    }

    /** An install request with credentials. */
    public static void installFile(String descriptor, String jar, String userName, String password) {
        installFile(descriptor, jar);
    }

    /** Hands an install request to the task manager; under the lock. */
    static void install(String url, String jar, Object waiter, boolean flag) {
        synchronized (lock) {
            if (taskManager == null) {
                return;
            }
            pendingInstallUrl = url != null ? url : jar;
            taskManager.showInstall(pendingInstallUrl, waiter, 1, null, null);
            showTaskManager();
        }
    }

    /** MIDlet.platformRequest: true when the MIDlet must exit first. */
    public static boolean platformRequest(String url) throws ConnectionNotFoundException {
        synchronized (lock) {
            if (phase == PHASE_ENDING || url == null) {
                throw new ConnectionNotFoundException();
            }
        }
        if (url.length() == 0) {
            return false;
        }
        int rotation = ScreenRotation.parseRequest(url);
        if (rotation >= 0) {
            // The rotation comes back as the orientation event; the MIDlet need not exit.
            ScreenRotation.postRequest(rotation);
            return false;
        }
        String lower = url.toLowerCase();
        int answer = tellPlatform(PlatformRequests.PLATFORM_REQUEST, 0, url);
        if (answer == PlatformRequests.HANDLED) {
            return false;
        }
        if (answer == PlatformRequests.HANDLED_EXIT_FIRST) {
            return true;
        }
        if (!(lower.startsWith("http:") || lower.startsWith("https:") || lower.startsWith("file:"))
                || !(lower.endsWith(".jar") || lower.endsWith(".jad"))) {
            throw new ConnectionNotFoundException();
        }
        Object waiter = new Object();
        synchronized (waiter) {
            install(url, null, waiter, true);
            try {
                waiter.wait();
            } catch (InterruptedException e) {
                // answered as it stands
            }
        }
        synchronized (lock) {
            return installMustExit;
        }
    }

    /**
     * A MIDlet's Dialogue about a failure, also said on the error stream; the run ends with a
     * failure status however the Dialogue is dismissed. When nobody can dismiss it (no
     * display, no input script) the line is all there is: the run ends once its MIDlets have,
     * instead of waiting for ever.
     */
    static void reportFailure(String title, String message) {
        System.err.println(title + ": " + message);
        Main.midletFailed();
        if (NativeUi.screenUnattended()) {
            return;
        }
        try {
            Dialogue.show(title, message);
        } catch (Throwable t) {
            // said above
        }
    }

    /**
     * A MIDlet's failure in words (its constructor's, startApp's or pauseApp's): the throwable,
     * and for a NoClassDefFoundError that names no class the classes the running suite uses and
     * the runtime does not have, and those of system packages it brings and the runtime
     * refused, as its install found them, so that a user can tell which API is missing.
     */
    static String describeFailure(Throwable t) {
        String text = t.toString();
        if (!(t instanceof NoClassDefFoundError) || t.getMessage() != null) {
            return text;
        }
        SecurityDomain s;
        synchronized (lock) {
            s = suite;
        }
        String missing = s == null ? null : s.getAttribute(Installer.MISSING_CLASSES);
        String refused = s == null ? null : s.getAttribute(Installer.REFUSED_SYSTEM_CLASSES);
        if (missing != null) {
            text += " (the suite uses classes this runtime does not have: " + missing + ")";
        }
        if (refused != null) {
            text += " (the suite brings classes this runtime refuses: " + Linkage.systemPackageWords(refused) + ")";
        }
        return text;
    }

    // ---- permissions ----

    /** Returns when the running suite may use permission name; SecurityException otherwise. */
    public static void checkPermission(String name) {
        checkPermission(name, "");
    }

    /** The same with a target the question names. */
    public static void checkPermission(String name, String target) {
        SecurityDomain s;
        synchronized (lock) {
            s = suite;
        }
        if (s == null || isManagerScheduled()) {
            return;
        }
        short level = s.getDomainPermissions().getPermissionLevel(name);
        if (PermissionTable.checkLevel(level) == PermissionTable.ANSWER_ALLOWED) {
            return;
        }
        ask(s, name, target, level);
    }

    /** Asks the user about name, one question at a time. */
    private static synchronized void ask(SecurityDomain s, String name, String target, short level) {
        PermissionQuestion q;
        synchronized (lock) {
            if (phase == PHASE_ENDING) {
                throw new SecurityException();
            }
            if (appliedState == Task.STATE_STOP && requestedState == Task.STATE_STOP) {
                throw new SecurityException("Operation not permitted when vm not ready");
            }
            String suiteName = AmsText.get(152);
            String signer = "";
            if (s instanceof InstalledSuite) {
                SelectorNode node = ((InstalledSuite) s).suiteNode;
                suiteName = node.name;
                signer = node.signingInfo == null ? "" : node.signingInfo;
            }
            DomainPermissions perms = s.getDomainPermissions();
            String text = perms.questionText(name, suiteName, target, signer);
            int group = PermissionTable.groupIndex(name);
            q = new PermissionQuestion(level, text, perms, group);
            q.askerContext = MIDletMap.currentMidletMap();
            pendingQuestion = q;
            note("question " + name);
            taskManager.showPermissionQuestion(q);
            showTaskManager();
        }
        int answer = q.waitForAnswer();
        try {
            s.setGroupMode(q.group, answer);
        } catch (java.io.IOException e) {
            // the decision holds for this run even when it cannot be saved
        }
        if (answer < PermissionTable.MODE_ONESHOT) {
            throw new SecurityException("Operation not permitted");
        }
    }

    /** MIDlet.checkPermission: 1 allowed, -1 the user would be asked, 0 denied. */
    public static int checkPermissionLevel(String name) {
        SecurityDomain s;
        synchronized (lock) {
            s = suite;
        }
        if (s == null) {
            return 0;
        }
        try {
            return PermissionTable.checkLevel(s.getDomainPermissions().getPermissionLevel(name))
                == PermissionTable.ANSWER_ALLOWED ? 1 : -1;
        } catch (SecurityException e) {
            return 0;
        }
    }

    // ---- queries ----

    public static boolean isCurrentSuiteSigned() {
        SecurityDomain s = suite;
        return s != null && s.isSigned();
    }

    public static boolean isCurrentSuiteTrusted() {
        SecurityDomain s = suite;
        return s != null && s.isTrusted();
    }

    public static String getAppProperty(String key) {
        SecurityDomain s = suite;
        return s == null ? null : s.getAttribute(key);
    }

    public static String currentSuitePath() {
        SecurityDomain s = suite;
        return s == null ? null : s.getStoragePath();
    }

    /** The storage name of the suite with vendor and name: the running one first. */
    public static String storageNameOf(String vendor, String name) {
        SecurityDomain s = suite;
        if (s != null && vendor != null && name != null && vendor.equals(s.getAttribute("MIDlet-Vendor"))
                && name.equals(s.getAttribute("MIDlet-Name"))) {
            return s.storageName;
        }
        SelectorNode n = SelectorStream.findSuiteByVendorAndName(vendor, name);
        return n == null ? null : n.storageName;
    }

    /** The storage path of the selector's suite with vendor and name, or null. */
    public static String suitePathOf(String vendor, String name) {
        SelectorNode n = SelectorStream.findSuiteByVendorAndName(vendor, name);
        return n == null ? null : SuiteFiles.suitePath(n);
    }

    public static boolean isRunning() {
        return phase == PHASE_RUNNING;
    }

    /** Whether only the task manager is left and the run is ending. */
    public static boolean isShuttingDown() {
        return phase == PHASE_ENDING;
    }

    /** Whether the manager MIDlet is the scheduled suite. */
    public static boolean isManagerScheduled() {
        SecurityDomain s = suite;
        return s != null && s.storageName == Main.MANAGER_STORAGE_NAME;
    }

    /**
     * The scheduler's state as a text for the installer's messages: empty, as this scheduler
     * adds nothing to them.
     */
    public static String describeState() {
        return "";
    }
}
