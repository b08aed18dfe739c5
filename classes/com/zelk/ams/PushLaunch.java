/*
 * The scheduler's side of the push registry: a run tells the registry which suite's MIDlets
 * run and starts the push listener; a delivery either launches its MIDlet at once (the suite
 * may auto-invoke), asks the user through the task manager, or is finished without a launch.
 * A launch makes the next command of the application manager run that MIDlet and ends the
 * MIDlets that run now, so the Java side starts again with it.
 */
package com.zelk.ams;

final class PushLaunch {
    /** The listener of the current run, once started. */
    private static PushListener listener;

    /** No instances. */
    private PushLaunch() {
    }

    /** A suite run starts: its suite is the one whose connections may be claimed. */
    static void runStarts(SecurityDomain s) {
        PushRegistryImpl.setRunningSuite(s instanceof InstalledSuite ? s.storageName : null);
        synchronized (PushLaunch.class) {
            if (listener == null) {
                listener = new PushListener();
                new Thread(listener).start();
            }
        }
    }

    /** A suite run ended: its listener ends with it (a live thread would keep the VM up). */
    static void runEnds() {
        PushRegistryImpl.setRunningSuite(null);
        synchronized (PushLaunch.class) {
            if (listener != null) {
                listener.stop();
                listener = null;
            }
        }
    }

    /** The next command starts the MIDlet; under the scheduler's lock. */
    static void requestStart(SelectorNode suite, SelectorNode midlet) {
        AmsCommandLine st = Main.commandState;
        if (st == null) {
            return;
        }
        st.nextCommand = AmsCommandLine.RUN;
        st.storageName = suite.storageName;
        st.midletClassName = midlet.className;
        st.midletNumber = 0;
        st.midletName = null;
        Scheduler.note("push launch " + suite.storageName + " " + midlet.className);
    }

    /** A delivered entry: launch, ask, or finish. */
    static void handlePush(int entry) {
        try {
            String suiteName = PushRegistryImpl.entryField(entry, PushRegistryImpl.FIELD_SUITE);
            String midlet = PushRegistryImpl.entryField(entry, PushRegistryImpl.FIELD_MIDLET);
            SelectorNode suiteNode = suiteName == null ? null : SelectorStream.selectorFindSuite(suiteName);
            if (suiteNode == null || midlet == null || SelectorStream.selectorFindMidlet(suiteNode, midlet) == null) {
                PushRegistryImpl.finishDelivery(entry);
                return;
            }
            InstalledSuite record = new InstalledSuite(suiteNode, null);
            DomainPermissions perms = record.getDomainPermissions();
            short level = perms.getPermissionLevel(PushRegistryImpl.PUSH_PERMISSION);
            if (PermissionTable.checkLevel(level) == PermissionTable.ANSWER_ALLOWED) {
                synchronized (Scheduler.lock) {
                    Scheduler.note("push allowed " + suiteName);
                }
                if (!PushRegistryImpl.launchForPush(entry)) {
                    PushRegistryImpl.finishDelivery(entry);
                }
                return;
            }
            ask(entry, suiteNode, perms, level);
        } catch (Throwable t) {
            Scheduler.noteOutside("push failed " + t);
            PushRegistryImpl.finishDelivery(entry);
        }
    }

    /** Puts the push question to the user; the answer comes to answered. */
    private static void ask(int entry, SelectorNode suiteNode, DomainPermissions perms, short level) {
        String connection = PushRegistryImpl.entryField(entry, PushRegistryImpl.FIELD_CONNECTION);
        String signer = suiteNode.signingInfo == null ? "" : suiteNode.signingInfo;
        String text = perms.questionText(PushRegistryImpl.PUSH_PERMISSION, suiteNode.name,
            connection == null ? "" : connection, signer);
        PermissionQuestion q = new PermissionQuestion(level, text, perms,
            PermissionTable.groupIndex(PushRegistryImpl.PUSH_PERMISSION));
        q.pushEntry = new Integer(entry);
        q.suiteEntry = suiteNode;
        synchronized (Scheduler.lock) {
            if (Scheduler.taskManager == null || Scheduler.phase != Scheduler.PHASE_RUNNING) {
                Scheduler.note("push not asked " + suiteNode.storageName);
                PushRegistryImpl.finishDelivery(entry);
                return;
            }
            Scheduler.note("push question " + suiteNode.storageName);
            Scheduler.taskManager.showPushQuestion(q);
            Scheduler.showTaskManager();
        }
    }

    /** The user's answer to a push question: a granted one launches, any other finishes. */
    static void answered(PermissionQuestion q, int answer) {
        if (!(q.pushEntry instanceof Integer)) {
            return;
        }
        int entry = ((Integer) q.pushEntry).intValue();
        q.pushEntry = null;
        if (answer < PermissionTable.MODE_ONESHOT || !PushRegistryImpl.launchForPush(entry)) {
            PushRegistryImpl.finishDelivery(entry);
        }
    }
}
