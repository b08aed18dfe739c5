/*
 * The PIM demo of the WTK's PDAPDemo suite run over the device's store (MidletRun's second
 * script): contacts, events and to-dos are committed first, then the demo is driven by keys
 * as a user would: down and Return through its list-type and list screens, the soft keys
 * and the menu's Back. The contacts' list shows the seeded names; one contact is shown, its
 * number is changed by typing (backspaces and digits) and committed with the demo's Commit
 * on the left soft key, and the change is read back from the store (the run's script also
 * reads the store's file). The events' and to-dos' lists show their summaries, and one of
 * each is shown. Each step is checked by what the form window shows and by the MIDlet's
 * screens in Java.
 */
package com.zelk.vmtests;

import java.util.Enumeration;
import javax.microedition.lcdui.Displayable;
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

    /** The seeded events' summaries and starts, and the to-dos' summaries and due dates (0: none). */
    static final String[] EVENTS = {"Seeded meeting", "Seeded lunch"};
    static final long[] STARTS = {1195471800000L, 1195479000000L};
    static final String[] TODOS = {"Seeded task", "Seeded errand"};
    static final long[] DUES = {0, 1195560000000L};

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
        for (int i = 0; i < EVENTS.length; i++) {
            Event e = el.createEvent();
            e.addString(Event.SUMMARY, 0, EVENTS[i]);
            e.addDate(Event.START, 0, STARTS[i]);
            e.commit();
        }
        el.close();
        ToDoList tl = (ToDoList) pim.openPIMList(PIM.TODO_LIST, PIM.READ_WRITE);
        for (int i = 0; i < TODOS.length; i++) {
            ToDo t = tl.createToDo();
            t.addString(ToDo.SUMMARY, 0, TODOS[i]);
            if (DUES[i] != 0) {
                t.addDate(ToDo.DUE, 0, DUES[i]);
            }
            t.commit();
        }
        tl.close();
    }

    /** What a Displayable shows in Java, one line per element or item. */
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

    /** Whether some line of what the window shows holds every piece. */
    static boolean hasLine(String described, String[] pieces) {
        int start = 0;
        while (start < described.length()) {
            int end = described.indexOf('\n', start);
            end = end < 0 ? described.length() : end;
            String line = described.substring(start, end);
            boolean all = true;
            for (int i = 0; i < pieces.length && all; i++) {
                all = line.indexOf(pieces[i]) >= 0;
            }
            if (all) {
                return true;
            }
            start = end + 1;
        }
        return false;
    }

    /**
     * Waits up to about 20 s until the window shows a line for each entry of lines (a line
     * holding all its pieces); counts a check and returns whether it did.
     */
    static boolean awaitLines(Check c, String[][] lines, String what) throws InterruptedException {
        String d = "";
        for (int i = 0; i < 70; i++) {
            d = LcduiProbe.describe();
            boolean all = true;
            for (int k = 0; k < lines.length && all; k++) {
                all = hasLine(d, lines[k]);
            }
            if (all) {
                c.that(true, what);
                return true;
            }
            Thread.sleep(300);
        }
        c.that(false, what + ": the window shows\n" + d);
        return false;
    }

    /** Moves the shown list's highlight to the row by up and down keys and presses Return. */
    static void chooseRow(Check c, String row) throws InterruptedException {
        String d = LcduiProbe.describe();
        int at = d.indexOf("\nlist ");
        int markAt = d.indexOf(" mark=", at);
        int rowsAt = d.indexOf(" rows ", at);
        if (at < 0 || markAt < 0 || rowsAt < 0) {
            c.that(false, "a list shows to choose " + row + " from: " + d);
            return;
        }
        int mark = Integer.parseInt(d.substring(markAt + 6, d.indexOf(' ', markAt + 6)));
        int end = d.indexOf('\n', rowsAt);
        String rows = d.substring(rowsAt + 5, end < 0 ? d.length() : end);
        int target = -1;
        int index = 0;
        for (int from = rows.indexOf(" [", 0); from >= 0; from = rows.indexOf(" [", from + 1), index++) {
            if (rows.startsWith(" [x]" + row, from) || rows.startsWith(" [ ]" + row, from)) {
                target = index;
            }
        }
        c.that(target >= 0, "the list has the row " + row + ": " + rows);
        StringBuffer keys = new StringBuffer();
        for (int i = mark; i < target; i++) {
            keys.append("key down;");
        }
        for (int i = mark; i > target && target >= 0; i--) {
            keys.append("key up;");
        }
        UiDemoRun.keys(c, keys.append("key return").toString());
    }

    /** The menu's last entry, Back (the right soft key opens the menu; up wraps to its end). */
    static void menuBack(Check c) throws InterruptedException {
        UiDemoRun.keys(c, "key f2;key up;key return");
    }

    /** From the list types through the type's one list to its items; whether they show. */
    static boolean openItems(Check c, String type, String list, String[] rows) throws InterruptedException {
        if (!awaitLines(c, new String[][] {{"title Select a list type"}, {"list type=3 ", "]" + type}},
            "the list types show, " + type + " among them")) {
            return false;
        }
        chooseRow(c, type);
        if (!awaitLines(c, new String[][] {{"title Select a list"}, {"list type=3 ", "rows [x]" + list}},
            type + " name the store's list " + list)) {
            return false;
        }
        UiDemoRun.keys(c, "key return");
        String all = "]" + rows[0];
        for (int i = 1; i < rows.length; i++) {
            all += " [ ]" + rows[i];
        }
        if (!awaitLines(c, new String[][] {{"title Select a PIM item"}, {"list type=3 ", all}},
            "the items of " + list + " show in the order they were stored")) {
            return false;
        }
        Displayable d = UiDemoRun.shown();
        System.out.println("screen: " + shows(d));
        boolean listed = d instanceof List && ((List) d).size() == rows.length;
        for (int i = 0; listed && i < rows.length; i++) {
            listed = rows[i].equals(((List) d).getString(i));
        }
        c.that(listed, "the MIDlet's List holds them: " + shows(d));
        return true;
    }

    /** Back from an item's form to the list types: the form's menu, the items' menu, the soft key. */
    static void backToTypes(Check c) throws InterruptedException {
        menuBack(c);
        awaitLines(c, new String[][] {{"title Select a PIM item"}}, "Back on the item's menu returns to the items");
        menuBack(c);
        awaitLines(c, new String[][] {{"title Select a list"}}, "Back on the items' menu returns to the lists");
        UiDemoRun.keys(c, "key f2");
    }

    /** The TEL values of the store's contacts whose text contains name. */
    static String numbersOf(String name) throws Exception {
        ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_ONLY);
        String found = "";
        for (Enumeration e = cl.items(name); e.hasMoreElements();) {
            Contact p = (Contact) e.nextElement();
            for (int i = 0; i < p.countValues(Contact.TEL); i++) {
                found += p.getString(Contact.TEL, i) + " ";
            }
        }
        cl.close();
        return found;
    }

    static void run(Check c) throws Exception {
        contacts(c);
        backToTypes(c);
        if (openItems(c, "Event Lists", "Events", EVENTS)) {
            chooseRow(c, EVENTS[1]);
            awaitLines(c, new String[][] {{"title PIM Item"}, {"textfield focused", "text=" + EVENTS[1]},
                {"datefield", "millis=" + STARTS[1]}}, "the second event shows its summary and start");
            backToTypes(c);
        }
        if (openItems(c, "To-Do Lists", "Tasks", TODOS)) {
            chooseRow(c, TODOS[1]);
            awaitLines(c, new String[][] {{"title PIM Item"}, {"textfield focused", "text=" + TODOS[1]},
                {"datefield", "millis=" + DUES[1]}}, "the second to-do shows its summary and due date");
            System.out.println("screen: " + shows(UiDemoRun.shown()));
        }
    }

    /** The contacts: listed, one shown, its number changed by keys and committed. */
    private static void contacts(Check c) throws Exception {
        if (!openItems(c, "Contact Lists", "Contacts", NAMES)) {
            return;
        }
        chooseRow(c, NAMES[0]);
        if (!awaitLines(c, new String[][] {{"title PIM Item"}, {"soft Commit|"}, {"textfield focused", "text=Anna Seeded"},
            {"textfield", "text=555 0100"}}, "the contact shows its name and number, the name's field focused")) {
            return;
        }
        System.out.println("screen: " + shows(UiDemoRun.shown()));
        UiDemoRun.keys(c, "key down");
        awaitLines(c, new String[][] {{"textfield focused", "text=555 0100"}}, "down moves to the number");
        UiDemoRun.keys(c, "key back down;key back up;key back down;key back up");
        UiDemoRun.keys(c, "key 9 down 57;key 9 up;key 9 down 57;key 9 up");
        awaitLines(c, new String[][] {{"textfield focused", "text=555 0199"}}, "backspaces and digits change the number");
        c.equal("555 0100 ", numbersOf("Anna"), "nothing is stored before the commit");
        UiDemoRun.keys(c, "key f1");
        // The demo shows the committed item again, with the focus back on the first field.
        awaitLines(c, new String[][] {{"title PIM Item"}, {"textfield focused", "text=Anna Seeded"},
            {"textfield", "text=555 0199"}}, "Commit on the left soft key shows the item again");
        System.out.println("screen: " + shows(UiDemoRun.shown()));
        c.equal("555 0199 ", numbersOf("Anna"), "the typed number the demo committed is in the store");
        c.equal("555 0101 ", numbersOf("Bob"), "the other contact keeps its number");
    }
}
