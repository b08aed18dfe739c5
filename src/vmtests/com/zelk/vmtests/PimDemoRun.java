/*
 * The PIM demo of the WTK's PDAPDemo suite run over the device's store (MidletRun's second
 * script): contacts, an event and a to-do are committed first, then the demo is driven by
 * keys as a user would (down, select) through its list-type and list screens to the contacts,
 * one contact is shown, a value of it is changed and committed with the demo's own command,
 * and the change is read back from the store. What each screen shows is printed.
 */
package com.zelk.vmtests;

import java.util.Enumeration;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.ForegroundProbe;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextField;
import javax.microedition.pim.Contact;
import javax.microedition.pim.ContactList;
import javax.microedition.pim.Event;
import javax.microedition.pim.EventList;
import javax.microedition.pim.PIM;
import javax.microedition.pim.ToDo;
import javax.microedition.pim.ToDoList;

final class PimDemoRun {
    static final String MIDLET = "example.pim.PIMDemo";
    static final String[] NAMES = {"Anna Seeded", "Bob Seeded"};

    private PimDemoRun() {
    }

    /** Commits the seeded items through the API before the MIDlet starts. */
    static void seed() throws Exception {
        PIM pim = PIM.getInstance();
        ContactList cl = (ContactList) pim.openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        for (int i = 0; i < NAMES.length; i++) {
            Contact p = cl.createContact();
            p.addString(Contact.FORMATTED_NAME, 0, NAMES[i]);
            p.addStringArray(Contact.NAME, 0, new String[] {NAMES[i].substring(NAMES[i].indexOf(' ') + 1),
                NAMES[i].substring(0, NAMES[i].indexOf(' ')), null, null, null});
            p.addString(Contact.TEL, Contact.ATTR_HOME, "555 010" + i);
            p.commit();
        }
        cl.close();
        EventList el = (EventList) pim.openPIMList(PIM.EVENT_LIST, PIM.READ_WRITE);
        Event e = el.createEvent();
        e.addString(Event.SUMMARY, 0, "Seeded meeting");
        e.addDate(Event.START, 0, 1195471800000L);
        e.commit();
        el.close();
        ToDoList tl = (ToDoList) pim.openPIMList(PIM.TODO_LIST, PIM.READ_WRITE);
        ToDo t = tl.createToDo();
        t.addString(ToDo.SUMMARY, 0, "Seeded task");
        t.commit();
        tl.close();
    }

    /** What a Displayable shows, one line per element or item. */
    static String shows(Displayable d) {
        StringBuffer sb = new StringBuffer();
        sb.append(d == null ? "(none)" : d.getClass().getName() + " \"" + d.getTitle() + "\"");
        if (d instanceof List) {
            List l = (List) d;
            for (int i = 0; i < l.size(); i++) {
                sb.append("\n  ").append(l.getString(i));
            }
        } else if (d instanceof Form) {
            Form f = (Form) d;
            for (int i = 0; i < f.size(); i++) {
                Item it = f.get(i);
                sb.append("\n  ").append(it.getLabel()).append(": ");
                if (it instanceof TextField) {
                    sb.append(((TextField) it).getString());
                } else if (it instanceof StringItem) {
                    sb.append(((StringItem) it).getText());
                }
            }
        }
        if (d != null) {
            for (int i = 0; i < LcduiAccess.getDisplayableCommandCount(d); i++) {
                sb.append("\n  [").append(LcduiAccess.getDisplayableCommand(d, i).getLabel()).append(']');
            }
        }
        return sb.toString();
    }

    /** Waits up to about 20 s for a shown Displayable other than previous. */
    static Displayable awaitOther(Displayable previous) throws InterruptedException {
        for (int i = 0; i < 100; i++) {
            Displayable d = ForegroundProbe.current();
            if (d != null && d != previous) {
                Thread.sleep(300);
                System.out.println("screen: " + shows(d));
                return d;
            }
            Thread.sleep(200);
        }
        return null;
    }

    /** Whether the List shows an element containing text. */
    static int indexOf(Displayable d, String text) {
        if (d instanceof List) {
            for (int i = 0; i < ((List) d).size(); i++) {
                if (((List) d).getString(i).indexOf(text) >= 0) {
                    return i;
                }
            }
        }
        return -1;
    }

    /** Moves the List's selection down to index by keys and selects it. */
    static void choose(Check c, Displayable d, int index) {
        for (int i = ((List) d).getSelectedIndex(); i < index; i++) {
            MidletRun.script(c, "key down\n");
        }
        MidletRun.script(c, "key return\n");
    }

    static void run(Check c) throws Exception {
        Displayable types = awaitOther(null);
        c.that(types instanceof List && ((List) types).size() == 3, "the demo shows the three list types");
        int contacts = indexOf(types, "Contact");
        c.that(contacts >= 0, "one of them is the contacts");
        choose(c, types, contacts);
        Displayable lists = awaitOther(types);
        int named = indexOf(lists, "Contacts");
        c.that(named >= 0, "the contact lists name the store's list");
        choose(c, lists, named);
        Displayable items = awaitOther(lists);
        for (int i = 0; i < NAMES.length; i++) {
            c.that(indexOf(items, NAMES[i].substring(0, 4)) >= 0, "the seeded contact " + NAMES[i] + " is listed");
        }
        choose(c, items, indexOf(items, "Anna"));
        Displayable shown = awaitOther(items);
        String text = shows(shown);
        c.that(text.indexOf("Anna") >= 0 && text.indexOf("555 0100") >= 0, "the contact is shown: " + text);
        TextField number = null;
        if (shown instanceof Form) {
            for (int i = 0; i < ((Form) shown).size(); i++) {
                Item it = ((Form) shown).get(i);
                if (it instanceof TextField && "555 0100".equals(((TextField) it).getString())) {
                    number = (TextField) it;
                }
            }
        }
        c.that(number != null, "the number is an editable field");
        Command commit = null;
        for (int i = 0; shown != null && i < LcduiAccess.getDisplayableCommandCount(shown); i++) {
            Command k = LcduiAccess.getDisplayableCommand(shown, i);
            if (k.getLabel().toLowerCase().indexOf("commit") >= 0) {
                commit = k;
            }
        }
        c.that(commit != null, "the demo offers its commit command");
        if (number == null || commit == null) {
            return;
        }
        number.setString("555 0199");
        LcduiAccess.fireCommandAction(shown, commit);
        Thread.sleep(2000);
        ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_ONLY);
        String found = "";
        for (Enumeration e = cl.items("Anna"); e.hasMoreElements();) {
            Contact p = (Contact) e.nextElement();
            found += p.getString(Contact.TEL, 0) + " ";
        }
        cl.close();
        c.equal("555 0199 ", found, "the change the demo committed is in the store");
    }
}
