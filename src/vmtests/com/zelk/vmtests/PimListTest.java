/*
 * The PIM lists and items over a store in memory: the argument checks of openPIMList (mode
 * first), the shared list object and its open count, a failed set-up leaving the list closed,
 * field types and labels, the item rules (CLASS, PRIORITY, binary checks, one preferred value,
 * UID and revision after commit), categories refused by a store without them, removal, the
 * enumeration in every filter mode and the event search by time.
 */
package com.zelk.vmtests;

import com.zelk.pim.PimStore;
import com.zelk.system.LocalizedStrings;
import java.util.Enumeration;
import javax.microedition.pim.Contact;
import javax.microedition.pim.ContactList;
import javax.microedition.pim.Event;
import javax.microedition.pim.EventList;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.PIMList;
import javax.microedition.pim.RepeatRule;
import javax.microedition.pim.ToDo;
import javax.microedition.pim.ToDoList;

public final class PimListTest implements VmTest {
    private static final long DAY = 86400000L;
    /** 2007-11-19 11:30:00 UTC. */
    static final long T = 1195471800000L;

    /** The store a run of the checks goes through: its open count and how items are seeded. */
    interface Backend {
        /** A number that grows by one for each list the store opens. */
        int opens();

        /** Stores an item given as text in the list of a type. */
        void seed(int type, String text) throws Exception;

        /** Whether this is the device's store (no repeat rules in its item text). */
        boolean device();
    }

    public void run(Check c) throws Throwable {
        final PimFixtureStore store = new PimFixtureStore();
        PimStore old = PimStore.install(store);
        try {
            Backend fixture = new Backend() {
                public int opens() {
                    return store.opens;
                }

                public void seed(int type, String text) {
                    store.seed(type, text);
                }

                public boolean device() {
                    return false;
                }
            };
            runShared(c, fixture, store);
        } finally {
            PimStore.install(old);
        }
    }

    /** The checks every store passes; those needing the fixture's controls run with one. */
    static void runShared(Check c, Backend b, PimFixtureStore store) throws Exception {
        openArguments(c);
        sharing(c, b);
        if (store != null) {
            failedSetUp(c, store);
        }
        fieldsAndLabels(c);
        itemRules(c);
        if (store != null) {
            wideItemRules(c, store);
        }
        categoriesAndRemoval(c);
        enumeration(c, b);
        eventSearch(c, b);
    }

    /** The mode is checked before the type, then the name, then the store's own names. */
    private static void openArguments(Check c) {
        final PIM pim = PIM.getInstance();
        final int[][] cases = {{PIM.CONTACT_LIST, 0}, {4, PIM.READ_ONLY}, {4, 0}, {0, 4}, {PIM.TODO_LIST, 7}};
        String[] expected = {"IllegalArgumentException", "IllegalArgumentException: Incorrect list type",
            "IllegalArgumentException", "IllegalArgumentException", "IllegalArgumentException"};
        for (int i = 0; i < cases.length; i++) {
            final int k = i;
            c.equal(expected[i], new PimAttempt() {
                void run() throws Exception {
                    pim.openPIMList(cases[k][0], cases[k][1]);
                }
            }.error(), "openPIMList(" + cases[i][0] + ", " + cases[i][1] + ")");
        }
        c.equal("NullPointerException: The name is null", new PimAttempt() {
            void run() throws Exception {
                pim.openPIMList(PIM.EVENT_LIST, PIM.READ_ONLY, null);
            }
        }.error(), "a null name");
        String[] unknown = {"Calendar", "Events", "contacts"};
        for (int i = 0; i < unknown.length; i++) {
            final String name = unknown[i];
            c.equal("PIMException", new PimAttempt() {
                void run() throws Exception {
                    pim.openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE, name);
                }
            }.error(), "contacts named " + name);
        }
        c.equal("Events", pim.listPIMLists(PIM.EVENT_LIST)[0], "the event list's name");
        c.equal(1, pim.listPIMLists(PIM.TODO_LIST).length, "one to-do list");
        c.that(pim.supportedSerialFormats(PIM.TODO_LIST) == pim.supportedSerialFormats(PIM.EVENT_LIST),
            "events and to-dos share the format list");
    }

    /** One object per (type, name, mode), counted opens, the default list under its store name. */
    private static void sharing(Check c, Backend store) throws Exception {
        PIM pim = PIM.getInstance();
        int before = store.opens();
        PIMList d = pim.openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        final PIMList a = pim.openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE, "Contacts");
        PIMList b = pim.openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE, "Contacts");
        c.that(a == b && b == d, "the default list, then the same name and mode: one object");
        c.equal("Contacts", d.getName(), "the default list's name");
        c.equal(before + 1, store.opens(), "one store open for three list opens");
        PIMList r = pim.openPIMList(PIM.CONTACT_LIST, PIM.READ_ONLY);
        c.that(r != a, "another mode is another list");
        r.close();
        a.close();
        a.close();
        c.that(a.items() != null, "usable after two of three closes");
        a.close();
        c.equal(before, store.opens(), "the last close closes the store's list");
        c.equal("PIMException: List is closed.", new PimAttempt() {
            void run() throws Exception {
                a.items();
            }
        }.error(), "items on a closed list");
        PIMList again = pim.openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        c.that(again != a, "a closed list is not reopened");
        again.close();
        final PIMList w = pim.openPIMList(PIM.TODO_LIST, PIM.WRITE_ONLY);
        c.equal("SecurityException: List cannot be read", new PimAttempt() {
            void run() throws Exception {
                w.items();
            }
        }.error(), "items of a write-only list");
        w.close();
        final PIMList ro = pim.openPIMList(PIM.TODO_LIST, PIM.READ_ONLY);
        c.equal("SecurityException: List cannot be written", new PimAttempt() {
            void run() throws Exception {
                ro.addCategory(null);
            }
        }.error(), "addCategory on a read-only list, before the null check");
        ro.close();
    }

    /** A store error while the fields are read leaves the list closed and out of the cache. */
    private static void failedSetUp(Check c, PimFixtureStore store) throws Exception {
        int before = store.opens;
        store.failFields = true;
        String e = new PimAttempt() {
            void run() throws Exception {
                PIM.getInstance().openPIMList(PIM.EVENT_LIST, PIM.READ_ONLY);
            }
        }.error();
        store.failFields = false;
        c.that(e.startsWith("PIMException"), "a failed set-up throws PIMException: " + e);
        c.equal(before, store.opens, "a failed set-up closes the store's list");
        PIMList l = PIM.getInstance().openPIMList(PIM.EVENT_LIST, PIM.READ_ONLY);
        c.that(l.getSupportedFields().length == 8, "the next open sets the list up afresh");
        l.close();
    }

    /** Data types, array sizes, labels and their refusals. */
    private static void fieldsAndLabels(Check c) throws Exception {
        final ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        ToDoList tl = (ToDoList) PIM.getInstance().openPIMList(PIM.TODO_LIST, PIM.READ_WRITE);
        c.equal(PIMItem.STRING_ARRAY, cl.getFieldDataType(Contact.NAME), "NAME is a string array");
        c.equal(PIMItem.DATE, cl.getFieldDataType(Contact.BIRTHDAY), "BIRTHDAY is a date");
        c.equal(PIMItem.BOOLEAN, tl.getFieldDataType(ToDo.COMPLETED), "COMPLETED is a boolean");
        c.equal(5, cl.stringArraySize(Contact.NAME), "NAME has 5 elements");
        c.equal(7, cl.stringArraySize(Contact.ADDR), "ADDR has 7 elements");
        c.equal(8, cl.maxValues(Contact.TEL), "TEL holds 8 values");
        c.equal(0, cl.maxValues(Contact.PHOTO), "PHOTO is not supported");
        c.equal(LocalizedStrings.pimText(5), cl.getFieldLabel(Contact.FORMATTED_NAME), "FORMATTED_NAME's label");
        c.equal(LocalizedStrings.pimText(38), cl.getArrayElementLabel(Contact.NAME, Contact.NAME_GIVEN),
            "the given name's label");
        c.equal(LocalizedStrings.pimText(23), cl.getAttributeLabel(Contact.ATTR_MOBILE), "the mobile label");
        Object[][] refusals = {
            {new PimAttempt() { void run() { cl.stringArraySize(Contact.TEL); } },
                "IllegalArgumentException: stringArrayField is not valid"},
            {new PimAttempt() { void run() { cl.getArrayElementLabel(Contact.NAME, 5); } },
                "IllegalArgumentException: arrayElement is not valid"},
            {new PimAttempt() { void run() { cl.getArrayElementLabel(Contact.TEL, 0); } },
                "IllegalArgumentException: StringArrayField is not valid"},
            {new PimAttempt() { void run() { cl.getArrayElementLabel(Contact.ADDR, Contact.ADDR_POBOX); } },
                "UnsupportedFieldException: Unsupported Array element"},
            {new PimAttempt() { void run() { cl.getAttributeLabel(3); } },
                "IllegalArgumentException: Attribute is not valid"},
            {new PimAttempt() { void run() { cl.getAttributeLabel(Contact.ATTR_SMS); } },
                "UnsupportedFieldException: Attribute is not supported"},
            {new PimAttempt() { void run() { cl.getFieldDataType(Contact.PHOTO); } },
                "UnsupportedFieldException: Field <110>is not supported"},
            {new PimAttempt() { void run() { cl.getFieldDataType(99); } },
                "IllegalArgumentException: Field <99> is not valid"},
            {new PimAttempt() { void run() { cl.getSupportedArrayElements(Contact.TEL); } },
                "IllegalArgumentException: StringArrayField is not valid"},
        };
        for (int i = 0; i < refusals.length; i++) {
            c.equal(refusals[i][1], ((PimAttempt) refusals[i][0]).error(), "refusal " + refusals[i][1]);
        }
        final ToDoList t = tl;
        c.equal("IllegalArgumentException: Invalid field data type", new PimAttempt() {
            void run() throws Exception {
                t.items(ToDo.NOTE, 0, 1);
            }
        }.error(), "a to-do search by NOTE");
        c.equal("IllegalArgumentException: End date is less than start date", new PimAttempt() {
            void run() throws Exception {
                t.items(ToDo.DUE, 2, 1);
            }
        }.error(), "a to-do search backwards");
        cl.close();
        tl.close();
    }

    /** The item rules on the store's own lists. */
    private static void itemRules(Check c) throws Exception {
        ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        final Contact p = cl.createContact();
        c.that(p.isModified(), "a new contact is modified");
        c.equal(0, p.getFields().length, "a new contact has no fields");
        c.equal(0, p.countValues(Contact.TEL), "no TEL yet");
        ToDoList tl = (ToDoList) PIM.getInstance().openPIMList(PIM.TODO_LIST, PIM.READ_WRITE);
        final ToDo t = tl.createToDo();
        Object[][] refusals = {
            {new PimAttempt() { void run() { p.countValues(99); } },
                "IllegalArgumentException: Field <99> is not valid"},
            {new PimAttempt() { void run() { p.countValues(Contact.PHOTO); } },
                "UnsupportedFieldException: Field is not supported"},
            {new PimAttempt() { void run() { p.addInt(Contact.CLASS, 0, 5); } },
                "UnsupportedFieldException: Field is not supported"},
            {new PimAttempt() { void run() { p.addString(Contact.TEL, 0, null); } },
                "NullPointerException: value is null"},
            {new PimAttempt() { void run() { p.addString(Contact.PHOTO_URL, 0, "x"); } },
                "UnsupportedFieldException: STR Field is not supported"},
            {new PimAttempt() { void run() { p.addDate(Contact.TEL, 0, 1); } },
                "IllegalArgumentException: Incorrect data type"},
            {new PimAttempt() { void run() { t.addInt(ToDo.PRIORITY, 0, 10); } },
                "IllegalArgumentException: Invalid Priority value"},
            {new PimAttempt() { void run() { t.addInt(ToDo.CLASS, 0, 199); } },
                "IllegalArgumentException: Invalid CLASS value"},
            {new PimAttempt() { void run() { p.addStringArray(Contact.NAME, 0, new String[3]); } },
                "IllegalArgumentException: All strings at string array are null"},
            {new PimAttempt() { void run() { p.addStringArray(Contact.NAME, 0, new String[] {"a", "b"}); } },
                "IllegalArgumentException: Invalid string array size"},
            {new PimAttempt() { void run() { p.getString(Contact.TEL, 0); } }, "IndexOutOfBoundsException"},
        };
        for (int i = 0; i < refusals.length; i++) {
            c.equal(refusals[i][1], ((PimAttempt) refusals[i][0]).error(), "item refusal " + i);
        }
        t.addInt(ToDo.PRIORITY, 0, 0);
        c.equal(0, t.getInt(ToDo.PRIORITY, 0), "PRIORITY 0 is taken");
        p.addString(Contact.FORMATTED_NAME, 0, "Ann");
        c.equal("FieldFullException", new PimAttempt() {
            void run() {
                p.addString(Contact.FORMATTED_NAME, 0, "Bea");
            }
        }.error(), "a second FN on a one-value field");
        p.setString(Contact.FORMATTED_NAME, 0, 0, "Bea");
        c.equal("Bea", p.getString(Contact.FORMATTED_NAME, 0), "setString of index 0 still works");
        p.addString(Contact.TEL, Contact.ATTR_HOME | Contact.ATTR_SMS, "1");
        c.equal(Contact.ATTR_HOME, p.getAttributes(Contact.TEL, 0), "an unsupported attribute is dropped");
        String[] name = {"Doe", "John", null, null, null};
        p.addStringArray(Contact.NAME, 0, name);
        String[] addr = {"box", "extra", "1 Main St", "Town", "Region", "12345", "Country"};
        p.addStringArray(Contact.ADDR, Contact.ATTR_WORK, addr);
        c.that(addr[0] == null && addr[1] == null && "Town".equals(addr[3]), "unsupported elements become null");
        c.that(p.getPIMList() == cl, "the item belongs to its list");
        p.commit();
        c.that(!p.isModified(), "committed");
        final String uid = p.getString(Contact.UID, 0);
        c.that(uid.length() > 0, "the UID value holds the store identifier");
        c.equal("FieldFullException", new PimAttempt() {
            void run() {
                p.addString(Contact.UID, 0, "x");
            }
        }.error(), "a second UID on a one-value field");
        c.equal("IllegalArgumentException: Cannot set UID", new PimAttempt() {
            void run() {
                p.setString(Contact.UID, 0, 0, "x");
            }
        }.error(), "setting the UID");
        c.equal("IllegalArgumentException: Cannot remove UID", new PimAttempt() {
            void run() {
                p.removeValue(Contact.UID, 0);
            }
        }.error(), "removing the UID");
        p.setString(Contact.FORMATTED_NAME, 0, 0, "Cy");
        p.commit();
        c.equal(uid, p.getString(Contact.UID, 0), "a second commit keeps the identifier");
        Enumeration e = cl.items();
        final Contact read = (Contact) e.nextElement();
        c.equal("Cy", read.getString(Contact.FORMATTED_NAME, 0), "the second commit updated the stored item");
        c.equal(uid, read.getString(Contact.UID, 0), "the read item has the identifier");
        c.equal(Contact.ATTR_WORK, read.getAttributes(Contact.ADDR, 0), "ADDR keeps its attribute");
        c.equal("1 Main St", read.getStringArray(Contact.ADDR, 0)[Contact.ADDR_STREET], "ADDR keeps its street");
        c.that(!read.isModified() && read.getPIMList() == cl, "read items are unmodified and of the list");
        c.that(!e.hasMoreElements(), "one stored contact");
        cl.removeContact(read);
        c.that(read.getPIMList() == null, "a removed item has no list");
        c.that(!cl.items().hasMoreElements(), "the list is empty after the removal");
        read.addString(Contact.TEL, 0, "2");
        c.equal("PIMException: Item does not belong to any list", new PimAttempt() {
            void run() throws Exception {
                read.commit();
            }
        }.error(), "commit after removal");
        final ContactList list = cl;
        c.equal("PIMException: Item does not belong to the list ", new PimAttempt() {
            void run() throws Exception {
                list.removeContact(list.createContact());
            }
        }.error(), "removing a contact never committed");
        c.equal("NullPointerException: Item is null", new PimAttempt() {
            void run() throws Exception {
                list.removeContact(null);
            }
        }.error(), "removing null");
        cl.close();
        tl.close();
    }

    /** Binary checks, one preferred value and unlimited fields on a store with every contact field. */
    private static void wideItemRules(Check c, PimFixtureStore store) throws Exception {
        store.wide = true;
        ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_ONLY, "Contacts");
        store.wide = false;
        final Contact p = cl.createContact();
        final byte[] data = {1, 2, 3, 4};
        Object[][] refusals = {
            {new PimAttempt() { void run() { p.addBinary(Contact.PHOTO, 0, null, 0, 1); } },
                "NullPointerException: Binary field value should not be null"},
            {new PimAttempt() { void run() { p.addBinary(Contact.PHOTO, 0, data, -1, 1); } },
                "IllegalArgumentException: Negative offset"},
            {new PimAttempt() { void run() { p.addBinary(Contact.PHOTO, 0, data, 4, 1); } },
                "IllegalArgumentException: Offset out of range"},
            {new PimAttempt() { void run() { p.addBinary(Contact.PHOTO, 0, data, 2, 0); } },
                "IllegalArgumentException: Length must be at least 1"},
            {new PimAttempt() { void run() { p.addBinary(Contact.PHOTO, 0, data, 2, 3); } },
                "IllegalArgumentException: offset + length must be <= array length"},
            {new PimAttempt() { void run() { p.addInt(Contact.CLASS, 0, 5); } },
                "IllegalArgumentException: Invalid CLASS value"},
        };
        for (int i = 0; i < refusals.length; i++) {
            c.equal(refusals[i][1], ((PimAttempt) refusals[i][0]).error(), "wide refusal " + i);
        }
        p.addBinary(Contact.PHOTO, 0, data, 1, 2);
        c.equal(2, p.getBinary(Contact.PHOTO, 0).length, "a binary value is the part given");
        c.equal(3, p.getBinary(Contact.PHOTO, 0)[1], "the part's bytes");
        c.equal(-1, cl.maxValues(Contact.NOTE), "NOTE without limit");
        for (int i = 0; i < 40; i++) {
            p.addString(Contact.NOTE, 0, "n" + i);
        }
        c.equal(40, p.countValues(Contact.NOTE), "an unlimited field grows past its first capacity");
        c.equal("n39", p.getString(Contact.NOTE, 39), "the last of 40 values");
        p.removeValue(Contact.NOTE, 0);
        c.equal("n1", p.getString(Contact.NOTE, 0), "removal moves the values down");
        for (int i = 0; i < 20; i++) {
            p.addBinary(Contact.PHOTO, 0, new byte[] {(byte) i, 7}, 0, 2);
        }
        p.removeValue(Contact.PHOTO, 1);
        c.equal(20, p.countValues(Contact.PHOTO), "binary values grow past their first capacity");
        c.equal(1, p.getBinary(Contact.PHOTO, 1)[0], "binary removal moves the later values down");
        c.equal(19, p.getBinary(Contact.PHOTO, 19)[0], "the last binary value after the removal");
        p.addString(Contact.TEL, Contact.ATTR_PREFERRED, "1");
        p.addString(Contact.TEL, Contact.ATTR_PREFERRED | Contact.ATTR_HOME, "2");
        c.equal(Contact.ATTR_HOME, p.getAttributes(Contact.TEL, 1), "a second preferred value loses PREF");
        c.equal(0, p.getPreferredIndex(Contact.TEL), "the first value is preferred");
        p.setString(Contact.TEL, 0, Contact.ATTR_PREFERRED, "3");
        c.equal(0, p.getAttributes(Contact.TEL, 0), "replacing the preferred value with PREF keeps one at most");
        c.equal(-1, p.getPreferredIndex(Contact.TEL), "then none is preferred");
        cl.close();
    }

    /** Categories on a store without them, and the event list's own refusals. */
    private static void categoriesAndRemoval(Check c) throws Exception {
        final EventList el = (EventList) PIM.getInstance().openPIMList(PIM.EVENT_LIST, PIM.READ_WRITE);
        c.equal(0, el.getCategories().length, "no categories");
        c.equal(0, el.maxCategories(), "a store without categories");
        c.equal("PIMException: Categories are not supported", new PimAttempt() {
            void run() throws Exception {
                el.addCategory("Work");
            }
        }.error(), "addCategory");
        c.equal("PIMException: Categories are not supported", new PimAttempt() {
            void run() throws Exception {
                el.renameCategory("a", "b");
            }
        }.error(), "renameCategory");
        final Event e = el.createEvent();
        c.equal("PIMException: Maximun categories is exceeded", new PimAttempt() {
            void run() throws Exception {
                e.addToCategory("Work");
            }
        }.error(), "an item's category");
        c.equal("IllegalArgumentException: Unsupported frequency: 15", new PimAttempt() {
            void run() {
                el.getSupportedRepeatRuleFields(15);
            }
        }.error(), "frequency 15");
        c.equal("IllegalArgumentException: Attribute is not valid", new PimAttempt() {
            void run() {
                el.getAttributeLabel(Contact.ATTR_HOME);
            }
        }.error(), "events have no attributes");
        final Contact foreign = ((ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_ONLY))
            .createContact();
        c.equal("IllegalArgumentException", new PimAttempt() {
            void run() throws Exception {
                el.items(foreign);
            }
        }.error(), "a contact template on an event list");
        foreign.getPIMList().close();
        el.close();
    }

    /** Items of a seeded store through every filter mode; a deleted read-ahead item ends the walk. */
    private static void enumeration(Check c, Backend store) throws Exception {
        store.seed(PIM.CONTACT_LIST, "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Smith;Anna;;;\r\nFN:Anna Smith\r\n"
            + "TEL;HOME:555 0100\r\nBDAY:19800101\r\nEND:VCARD\r\n");
        store.seed(PIM.CONTACT_LIST, "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Jones;Bob;;;\r\nFN:Bob\r\n"
            + "TEL;WORK:555 0200\r\nNOTE:likes smithing\r\nEND:VCARD\r\n");
        store.seed(PIM.CONTACT_LIST, "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Cleo\r\nTEL;CELL;HOME:555 0300\r\n"
            + "END:VCARD\r\n");
        ContactList cl = (ContactList) PIM.getInstance().openPIMList(PIM.CONTACT_LIST, PIM.READ_WRITE);
        c.equal("Anna Smith,Bob,Cleo", names(cl.items()), "all items in identifier order");
        c.equal("Anna Smith,Bob", names(cl.items("SMIT")), "text in FN, NAME elements and NOTE, any case");
        c.equal("", names(cl.items("1980")), "a date is never searched");
        c.equal("Anna Smith,Bob,Cleo", names(cl.itemsByCategory(PIMList.UNCATEGORIZED)), "uncategorized");
        c.equal("", names(cl.itemsByCategory("Work")), "a category no item has");
        Contact template = cl.createContact();
        template.addString(Contact.TEL, Contact.ATTR_HOME, "555 0");
        c.equal("Anna Smith,Cleo", names(cl.items(template)), "a TEL template with its attribute");
        c.equal("Anna Smith,Bob,Cleo", names(cl.items(cl.createContact())), "an empty template");
        Enumeration e = cl.items();
        Contact first = (Contact) e.nextElement();
        // the enumeration holds the second item already; deleting it ends the walk after it
        Contact second = (Contact) cl.items("Bob").nextElement();
        cl.removeContact(second);
        c.that(e.hasMoreElements(), "the read-ahead item is still handed out");
        e.nextElement();
        c.that(!e.hasMoreElements(), "the walk ends after the deleted read-ahead item");
        c.equal("NoSuchElementException", new PimAttempt() {
            void run() {
                emptyEnumeration().nextElement();
            }
        }.error(), "nextElement at the end");
        if (!store.device()) {
            store.seed(PIM.CONTACT_LIST, "BEGIN:VCARD\r\nVERSION:2.1\r\nTEL:555.1234\r\nEND:VCARD\r\n");
            store.seed(PIM.CONTACT_LIST, "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Dan\r\nEND:VCARD\r\n");
            c.equal("Anna Smith,Cleo", names(cl.items()), "a record the reader refuses ends the walk");
        } else {
            // the device's item text keeps such values whole, so the walk goes on past them
            Contact odd = cl.createContact();
            odd.addString(Contact.TEL, Contact.ATTR_HOME, "555.1234/5");
            odd.addString(Contact.FORMATTED_NAME, 0, "Dot\r\nUID:1\r\nEND:VCARD");
            odd.commit();
            store.seed(PIM.CONTACT_LIST, "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Dan\r\nEND:VCARD\r\n");
            c.equal("Anna Smith,Cleo,Dot\r\nUID:1\r\nEND:VCARD,Dan", names(cl.items()),
                "values with line breaks and a TEL with '.' and '/' are read back whole");
            Contact back = (Contact) cl.items("Dot").nextElement();
            c.equal("555.1234/5", back.getString(Contact.TEL, 0), "the TEL value read back");
            c.equal(odd.getString(Contact.UID, 0), back.getString(Contact.UID, 0), "the item keeps its own UID");
        }
        first.getPIMList();
        ToDoList tl = (ToDoList) PIM.getInstance().openPIMList(PIM.TODO_LIST, PIM.READ_WRITE);
        long[] due = {T, T + DAY, T + 3 * DAY};
        for (int i = 0; i < due.length; i++) {
            ToDo t = tl.createToDo();
            t.addString(ToDo.SUMMARY, 0, "t" + i);
            t.addDate(ToDo.DUE, 0, due[i]);
            t.commit();
        }
        ToDo none = tl.createToDo();
        none.addString(ToDo.SUMMARY, 0, "nodue");
        none.commit();
        StringBuffer sb = new StringBuffer();
        for (Enumeration d = tl.items(ToDo.DUE, T, T + DAY); d.hasMoreElements();) {
            sb.append(((ToDo) d.nextElement()).getString(ToDo.SUMMARY, 0)).append(' ');
        }
        c.equal("t0 t1 ", sb.toString(), "to-dos due inside the range, its ends included");
        tl.close();
        cl.close();
    }

    /** An enumeration at its end. */
    private static Enumeration emptyEnumeration() {
        try {
            ToDoList tl = (ToDoList) PIM.getInstance().openPIMList(PIM.TODO_LIST, PIM.READ_ONLY);
            Enumeration e = tl.items("no such text anywhere");
            tl.close();
            return e;
        } catch (PIMException x) {
            throw new RuntimeException(x.toString());
        }
    }

    /** The FN values of the items, joined with ",". */
    private static String names(Enumeration e) {
        StringBuffer sb = new StringBuffer();
        while (e.hasMoreElements()) {
            Contact p = (Contact) e.nextElement();
            if (sb.length() > 0) {
                sb.append(',');
            }
            sb.append(p.countValues(Contact.FORMATTED_NAME) > 0 ? p.getString(Contact.FORMATTED_NAME, 0) : "?");
        }
        return sb.toString();
    }

    /** The event search: window edges, repeat expansion and the sort by time. */
    private static void eventSearch(Check c, Backend b) throws Exception {
        EventList el = (EventList) PIM.getInstance().openPIMList(PIM.EVENT_LIST, PIM.READ_WRITE);
        Event late = el.createEvent();
        late.addString(Event.SUMMARY, 0, "late");
        late.addDate(Event.START, 0, T + 2 * DAY);
        late.addDate(Event.END, 0, T + 2 * DAY + 3600000L);
        late.commit();
        Event daily = el.createEvent();
        daily.addString(Event.SUMMARY, 0, "daily");
        daily.addDate(Event.START, 0, T - 10 * DAY);
        daily.addDate(Event.END, 0, T - 10 * DAY + 1800000L);
        RepeatRule r = new RepeatRule();
        r.setInt(RepeatRule.FREQUENCY, RepeatRule.DAILY);
        daily.setRepeat(r);
        daily.commit();
        Event early = el.createEvent();
        early.addString(Event.SUMMARY, 0, "early");
        early.addDate(Event.START, 0, T);
        early.commit();
        // the device's item text carries no repeat rule, so its daily event ended before the window
        c.equal(b.device() ? "early late" : "daily early late",
            summaries(el.items(EventList.OCCURRING, T - 3600000L, T + 3 * DAY, false)),
            "occurring events sorted by their first time in the window");
        c.equal("early late", summaries(el.items(EventList.STARTING, T - 3600000L, T + 3 * DAY, true)),
            "initial events only: the repeating one started before the window");
        c.equal("early", summaries(el.items(EventList.STARTING, T, T + 1000, true)),
            "a window starting exactly at an event's start finds it");
        c.equal("", summaries(el.items(EventList.STARTING, T - 1000, T, true)),
            "a window ending exactly at an event's start does not");
        final EventList list = el;
        c.equal("IllegalArgumentException: Invalid search type", new PimAttempt() {
            void run() throws Exception {
                list.items(3, 0, 1, false);
            }
        }.error(), "search type 3");
        c.equal("IllegalArgumentException: ending date is greater than starting date", new PimAttempt() {
            void run() throws Exception {
                list.items(EventList.STARTING, 2, 1, false);
            }
        }.error(), "a window backwards");
        el.close();
    }

    /** The SUMMARY values, joined with " ". */
    private static String summaries(Enumeration e) {
        StringBuffer sb = new StringBuffer();
        while (e.hasMoreElements()) {
            if (sb.length() > 0) {
                sb.append(' ');
            }
            sb.append(((Event) e.nextElement()).getString(Event.SUMMARY, 0));
        }
        return sb.toString();
    }
}
