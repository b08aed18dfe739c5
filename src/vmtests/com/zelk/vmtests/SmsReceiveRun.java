/*
 * Start class that runs the SMS Receive MIDlet of the WTK's WMA demo, installed beforehand by
 * the real executable, headless as the application manager runs an installed suite. Texts go
 * to the device's own number on the demo's port through the SMS layer (the runtime's own
 * trusted open, standing for another phone); what the form window shows is read back after
 * each, and the shown Alert in Java. Arguments: the own number and the port (then, for a look
 * around, another MIDlet class of the suite and "explore:" with input-script lines separated by
 * ';'). Ends with "N passed, N failed".
 */
package com.zelk.vmtests;

import com.zelk.ams.CompilingCodeLoader;
import com.zelk.ams.InstalledSuite;
import com.zelk.ams.PermissionTable;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.net.ConnectionOpener;

import java.util.Vector;

import javax.microedition.io.Connector;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.Displayable;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.TextMessage;

public final class SmsReceiveRun {
    static final String MIDLET = "example.sms.SMSReceive";

    /** No instances. */
    private SmsReceiveRun() {
    }

    public static void main(String[] args) {
        Check c = new Check();
        LcduiTest.Recorder listener = new LcduiTest.Recorder();
        SuiteRun run = new SuiteRun();
        InstalledSuite record = null;
        try {
            run.setUp(listener);
            SelectorStream.load();
            CompilingCodeLoader.install();
            String className = args.length > 3 ? args[2] : MIDLET;
            SelectorNode midlet = findMidlet(className);
            c.that(midlet != null, "the installed suite has " + className);
            if (midlet == null) {
                throw new IllegalStateException("not installed");
            }
            record = new InstalledSuite(midlet.parent, midlet);
            record.loadCode();
            // The user chose "always" for messaging in the suite's settings: no question waits.
            record.setGroupMode(PermissionTable.GROUP_MESSAGING, PermissionTable.MODE_BLANKET);
            final InstalledSuite r = record;
            run.start(r, c);
            if (args.length > 3 && args[3].startsWith("explore:")) {
                UiDemoRun.explore(args[3].substring(8));
            } else {
                receive(c, args[0], args[1]);
            }
            c.equal("", listener.take(), "no application exception");
        } catch (Throwable t) {
            c.that(false, "the run threw " + t);
            t.printStackTrace();
        }
        run.end(c, record);
    }

    /** The selector's MIDlet of class className in any suite, or null. */
    private static SelectorNode findMidlet(String className) {
        Vector v = SelectorStream.allSuites();
        for (int i = 0; i < v.size(); i++) {
            SelectorNode suite = (SelectorNode) v.elementAt(i);
            for (SelectorNode m = suite.firstChild; m != null; m = m.next) {
                if (className.equals(m.className)) {
                    return m;
                }
            }
        }
        return null;
    }

    /** Sends text to the own number's port as another phone would. */
    static void send(String number, String port, String text) throws Exception {
        MessageConnection out = (MessageConnection) ConnectionOpener.openInternal("sms://" + number + ":" + port,
            Connector.WRITE, false, true);
        try {
            TextMessage m = (TextMessage) out.newMessage(MessageConnection.TEXT_MESSAGE);
            m.setPayloadText(text);
            out.send(m);
        } finally {
            out.close();
        }
    }

    /**
     * SMS Receive waits on its port; a text to another port leaves it waiting; a text to its
     * port is shown with its sender, in the window and in Java.
     */
    private static void receive(Check c, String number, String port) throws Exception {
        String waiting = "alert Waiting for SMS on port " + port + "...";
        if (!UiDemoRun.awaitShows(c, new String[] {"title SMS Receive", "soft Exit|", waiting},
            "SMS Receive waits on its port")) {
            return;
        }
        send(number, String.valueOf(Integer.parseInt(port) + 1), "Wrong port");
        Thread.sleep(4000);
        String d = LcduiProbe.describe();
        c.that(d.indexOf(waiting) >= 0 && d.indexOf("Wrong port") < 0, "a text to another port is not shown:\n" + d);
        send(number, port, "Meet at noon");
        UiDemoRun.awaitShows(c, new String[] {"title From: sms://" + number, "soft Reply|Exit", "alert Meet at noon"},
            "a text to its port is shown with its sender");
        Displayable s = UiDemoRun.shown();
        c.equal("Meet at noon", s instanceof Alert ? ((Alert) s).getString() : null, "the Alert in Java holds the text");
    }
}
