/*
 * The PIM lists over the device's store on disk (a fresh data root per run): the list checks
 * every store passes, then what only the device's natives do: a second list object of a name
 * and mode waits for the first one's close while another mode opens at once, a refused name
 * leaves no entry behind, finalization closes a dropped list, and items keep the store's own
 * forms (one FAX value for both fax numbers, an EMAIL without attribute as the home address,
 * reminders in whole minutes, a completed to-do's date).
 */
package com.zelk.vmtests;

import com.zelk.pim.DevicePimStore;
import com.zelk.pim.PimStore;
import com.zelk.pim.PimTestAccess;
import java.io.ByteArrayInputStream;
import javax.microedition.pim.Contact;
import javax.microedition.pim.ContactList;
import javax.microedition.pim.Event;
import javax.microedition.pim.EventList;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.PIMList;
import javax.microedition.pim.ToDo;
import javax.microedition.pim.ToDoList;

public final class PimDeviceTest implements VmTest {
    /** 2007-11-19 11:30:00 UTC. */
    private static final long T = 1195471800000L;

    public void run(Check c) throws Throwable {
        PimStore old = PimStore.install(new DevicePimStore());
        try {
            PimListTest.Backend device = new PimListTest.Backend() {
                public int opens() {
                    return connections();
                }

                public void seed(int type, String text) throws Exception {
                    PIMItem[] items = PIM.getInstance().fromSerialFormat(
                        new ByteArrayInputStream(text.getBytes("UTF-8")), "UTF-8");
                    ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
                    cl.importContact((Contact) items[0]).commit();
                    cl.close();
                }

                public boolean device() {
                    return true;
                }
            };
            PimListTest.runShared(c, device, null);
            serialisedOpens(c);
            refusedNames(c);
            droppedList(c);
            storeForms(c);
        } finally {
            PimStore.install(old);
        }
    }

    /** A second object of a name and mode waits for the first's close; another mode does not. */
    private static void serialisedOpens(Check c) throws Exception {
        final PIMList first = PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        final PIMList[] second = new PIMList[1];
        final String[] failure = new String[1];
        Thread t = new Thread() {
            public void run() {
                try {
                    second[0] = PimTestAccess.openUncached(PIM.CONTACT_LIST, "Contacts", PIM.READ_WRITE);
                } catch (Throwable e) {
                    failure[0] = e.toString();
                }
            }
        };
        t.start();
        // the thread reaches its open in its own time (slowly under the collection stress mode)
        for (int i = 0; i < 600 && waitingOpeners() == 0 && second[0] == null && failure[0] == null; i++) {
            Thread.sleep(100);
        }
        c.equal(1, waitingOpeners(), "one opener waits");
        c.that(second[0] == null && failure[0] == null, "the second open waits while the first is open");
        PIMList readOnly = PimTestAccess.openUncached(PIM.CONTACT_LIST, "Contacts", PIM.READ_ONLY);
        c.that(readOnly != null, "another mode opens at once");
        readOnly.close();
        c.that(second[0] == null, "closing the other mode does not end the wait");
        first.close();
        t.join();
        c.that(second[0] != null && failure[0] == null, "the first close lets the second open: " + failure[0]);
        c.equal(0, waitingOpeners(), "nobody waits any more");
        c.equal("Contacts", second[0].getName(), "the second object is the contact list");
        second[0].close();
        c.equal(0, heldEntries(PIM.CONTACT_LIST), "no entry is held after the closes");
    }

    /** Unknown names fail with PIMException and leave no entry or connection behind. */
    private static void refusedNames(Check c) {
        int before = connections();
        String[][] cases = {{"1", "Calendar"}, {"1", "Events"}, {"2", "Contacts"}, {"3", "Task"}};
        for (int i = 0; i < cases.length; i++) {
            final int type = Integer.parseInt(cases[i][0]);
            final String name = cases[i][1];
            c.equal("PIMException", new PimAttempt() {
                void run() throws Exception {
                    PIM.getInstance().openPIMList(type, PIM.READ_WRITE, name);
                }
            }.error(), "type " + type + " named " + name);
            c.equal(0, heldEntries(type), "no entry left by " + name);
        }
        c.equal(before, connections(), "refused opens count no connection");
    }

    /** A list dropped without close is closed by its finalization. */
    private static void droppedList(Check c) throws Exception {
        int before = connections();
        PimTestAccess.openUncached(PIM.TODO_LIST, "Tasks", PIM.WRITE_ONLY);
        c.equal(1, heldEntries(PIM.TODO_LIST), "the dropped list holds its entry");
        System.gc();
        c.equal(0, heldEntries(PIM.TODO_LIST), "finalization closed it");
        c.equal(before, connections(), "and ended its connection");
    }

    /** Values written in the store's own forms and read back through the item text. */
    private static void storeForms(Check c) throws Exception {
        ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        Contact p = cl.createContact();
        p.addString(Contact.FORMATTED_NAME, 0, "Forms");
        p.addString(Contact.TEL, Contact.ATTR_FAX, "555 0900");
        p.addString(Contact.TEL, Contact.ATTR_HOME, "555 0100");
        p.addString(Contact.TEL, Contact.ATTR_HOME, "555 0101");
        p.addString(Contact.EMAIL, 0, "a@example.com");
        p.commit();
        Contact r = (Contact) cl.items("Forms").nextElement();
        int fax = 0;
        int home = 0;
        for (int i = 0; i < r.countValues(Contact.TEL); i++) {
            int a = r.getAttributes(Contact.TEL, i);
            if ((a & Contact.ATTR_FAX) != 0) {
                fax++;
                c.equal("555 0900", r.getString(Contact.TEL, i), "the fax number");
            }
            if ((a & Contact.ATTR_HOME) != 0) {
                home++;
                c.equal("555 0100", r.getString(Contact.TEL, i), "the first home number wins");
            }
        }
        c.equal(1, fax, "a FAX in both fax numbers reads back as one value");
        c.equal(1, home, "one home number");
        c.equal(Contact.ATTR_HOME, r.getAttributes(Contact.EMAIL, 0), "an EMAIL without attribute is the home one");
        cl.removeContact(r);
        cl.close();

        EventList el = (EventList) PIM.getInstance().openPIMList(PIM.EVENT_LIST, PIM.READ_WRITE);
        int[][] alarms = {{90, 60}, {30, -1}, {900, 900}};
        for (int i = 0; i < alarms.length; i++) {
            Event e = el.createEvent();
            e.addString(Event.SUMMARY, 0, "alarm" + i);
            e.addDate(Event.START, 0, T);
            e.addInt(Event.ALARM, 0, alarms[i][0]);
            e.commit();
            Event back = (Event) el.items("alarm" + i).nextElement();
            int got = back.countValues(Event.ALARM) == 0 ? -1 : back.getInt(Event.ALARM, 0);
            c.equal(alarms[i][1], got, "an alarm of " + alarms[i][0] + " seconds");
            c.equal(T, back.getDate(Event.START, 0), "the start read back");
            el.removeEvent(back);
        }
        el.close();

        ToDoList tl = (ToDoList) PIM.getInstance().openPIMList(PIM.TODO_LIST, PIM.READ_WRITE);
        long clock = System.currentTimeMillis();
        ToDo t = tl.createToDo();
        t.addString(ToDo.SUMMARY, 0, "done");
        t.addBoolean(ToDo.COMPLETED, 0, true);
        t.addDate(ToDo.COMPLETION_DATE, 0, T);
        t.commit();
        c.that(Math.abs(System.currentTimeMillis() - clock) < 60000L, "the clock is not set to the completion date");
        ToDo back = (ToDo) tl.items("done").nextElement();
        c.that(back.getBoolean(ToDo.COMPLETED, 0), "completed");
        c.equal(T, back.getDate(ToDo.COMPLETION_DATE, 0), "the completion date");
        final ToDo stale = (ToDo) tl.items("done").nextElement();
        tl.removeToDo(back);
        stale.setString(ToDo.SUMMARY, 0, 0, "again");
        c.equal("PIMException", new PimAttempt() {
            void run() throws PIMException {
                stale.commit();
            }
        }.error(), "committing an item the store no longer has");
        tl.close();
    }

    /** The PIM port's live connections. */
    static native int connections();

    /** The (name, mode) entries held for a list type. */
    static native int heldEntries(int type);

    /** The openers waiting for a list. */
    static native int waitingOpeners();
}
