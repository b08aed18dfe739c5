/*
 * A store in memory for the PIM tests: the device store's lists ("Contacts", "Events",
 * "Tasks") with its field tables, value counts, attributes and elements, items kept as the
 * text the Java writers make (with their UID line), handed out in ascending identifier order.
 * A "wide" store supports every contact field, some without limit; a failing store reports
 * no fields, as a store error at set-up would.
 */
package com.zelk.vmtests;

import com.zelk.pim.PIMItemImpl;
import com.zelk.pim.PimFieldValues;
import com.zelk.pim.PimListImpl;
import com.zelk.pim.PimStore;
import java.io.ByteArrayOutputStream;
import java.util.Hashtable;
import java.util.Vector;
import javax.microedition.pim.Contact;
import javax.microedition.pim.Event;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.RepeatRule;
import javax.microedition.pim.ToDo;

final class PimFixtureStore extends PimStore {
    static final String[] NAMES = {"Contacts", "Events", "Tasks"};
    static final int[] CONTACT_FIELDS = {Contact.ADDR, Contact.NAME, Contact.FORMATTED_NAME, Contact.EMAIL,
        Contact.ORG, Contact.TEL, Contact.TITLE, Contact.BIRTHDAY, Contact.NOTE, Contact.URL, Contact.UID};
    static final int[] EVENT_FIELDS = {Event.SUMMARY, Event.UID, Event.LOCATION, Event.NOTE, Event.CLASS,
        Event.START, Event.END, Event.ALARM};
    static final int[] TODO_FIELDS = {ToDo.SUMMARY, ToDo.UID, ToDo.COMPLETED, ToDo.NOTE, ToDo.CLASS, ToDo.DUE,
        ToDo.PRIORITY, ToDo.COMPLETION_DATE};

    boolean wide;
    boolean failFields;
    int nextId = 1;
    /** Per list type: ascending ids (Integer) and id -> record text. */
    final Vector[] ids = {new Vector(), new Vector(), new Vector()};
    final Hashtable[] texts = {new Hashtable(), new Hashtable(), new Hashtable()};
    int opens;

    public int openStore() {
        return 0;
    }

    public byte[] listNames(int type) throws PIMException {
        if (type < 1 || type > 3) {
            throw new PIMException();
        }
        byte[] n = NAMES[type - 1].getBytes();
        byte[] r = new byte[8 + n.length];
        r[3] = 1;
        r[7] = (byte) n.length;
        System.arraycopy(n, 0, r, 8, n.length);
        return r;
    }

    public String open(PimListImpl list, String name, int mode, int type) throws PIMException {
        String own = NAMES[type - 1];
        if (name != null && !name.equals(own)) {
            throw new PIMException();
        }
        opens++;
        return own;
    }

    public void close(PimListImpl list) {
        opens--;
    }

    public int[] supportedFields(PimListImpl list) {
        if (failFields) {
            return null;
        }
        switch (list.getType()) {
            case PIM.CONTACT_LIST:
                if (wide) {
                    int[] all = new int[19];
                    for (int i = 0; i < all.length; i++) {
                        all[i] = Contact.ADDR + i;
                    }
                    return all;
                }
                return copy(CONTACT_FIELDS);
            case PIM.EVENT_LIST:
                return copy(EVENT_FIELDS);
            default:
                return copy(TODO_FIELDS);
        }
    }

    private static int[] copy(int[] a) {
        int[] r = new int[a.length];
        System.arraycopy(a, 0, r, 0, a.length);
        return r;
    }

    public int fieldValueCount(PimListImpl list, int field) {
        if (list.getType() != PIM.CONTACT_LIST) {
            return 1;
        }
        switch (field) {
            case Contact.ADDR:
            case Contact.EMAIL:
                return 3;
            case Contact.TEL:
                return 8;
            case Contact.NAME:
                return 5;
            case Contact.NOTE:
            case Contact.NICKNAME:
            case Contact.PHOTO:
                return wide ? -1 : 1;
            default:
                return 1;
        }
    }

    public int[] supportedAttributes(PimListImpl list, int field) {
        if (list.getType() != PIM.CONTACT_LIST) {
            return new int[0];
        }
        switch (field) {
            case Contact.ADDR:
                return new int[] {Contact.ATTR_HOME, Contact.ATTR_WORK, Contact.ATTR_OTHER};
            case Contact.EMAIL:
                return new int[] {Contact.ATTR_HOME, Contact.ATTR_WORK, Contact.ATTR_PREFERRED};
            case Contact.TEL:
                return new int[] {Contact.ATTR_HOME, Contact.ATTR_WORK, Contact.ATTR_FAX, Contact.ATTR_MOBILE,
                    Contact.ATTR_OTHER, Contact.ATTR_ASST, Contact.ATTR_PAGER, Contact.ATTR_AUTO,
                    wide ? Contact.ATTR_PREFERRED : Contact.ATTR_HOME};
            default:
                return new int[0];
        }
    }

    public int[] supportedElements(PimListImpl list, int field) {
        if (field == Contact.ADDR) {
            return wide ? new int[] {0, 1, 2, 3, 4, 5, 6} : new int[] {2, 3, 4, 5, 6};
        }
        return new int[] {0, 1, 2, 3, 4};
    }

    public int[] supportedRepeatRuleFields(PimListImpl list, int frequency) {
        int[] daily = {RepeatRule.COUNT, RepeatRule.INTERVAL, RepeatRule.END};
        switch (frequency) {
            case RepeatRule.DAILY:
                return daily;
            case RepeatRule.WEEKLY:
                return new int[] {RepeatRule.COUNT, RepeatRule.INTERVAL, RepeatRule.END, RepeatRule.DAY_IN_WEEK};
            case RepeatRule.MONTHLY:
                return new int[] {RepeatRule.COUNT, RepeatRule.INTERVAL, RepeatRule.END, RepeatRule.DAY_IN_WEEK,
                    RepeatRule.DAY_IN_MONTH, RepeatRule.WEEK_IN_MONTH};
            default:
                return new int[] {RepeatRule.COUNT, RepeatRule.INTERVAL, RepeatRule.END, RepeatRule.DAY_IN_WEEK,
                    RepeatRule.DAY_IN_MONTH, RepeatRule.WEEK_IN_MONTH, RepeatRule.MONTH_IN_YEAR,
                    RepeatRule.DAY_IN_YEAR};
        }
    }

    public void removeItem(PimListImpl list, PIMItemImpl item) throws PIMException {
        int t = list.getType() - 1;
        Integer id = parseId(item.uid);
        if (id == null || texts[t].remove(id) == null) {
            throw new PIMException();
        }
        ids[t].removeElement(id);
    }

    /** The id of a hexadecimal identifier, or null. */
    private static Integer parseId(String uid) {
        try {
            return new Integer(Integer.parseInt(uid, 16));
        } catch (RuntimeException e) {
            return null;
        }
    }

    public byte[] nextRecord(PimListImpl list, PIMItemImpl previous) {
        int t = list.getType() - 1;
        int at = 0;
        if (previous != null) {
            Integer id = parseId(previous.uid);
            int p = id == null ? -1 : ids[t].indexOf(id);
            if (p < 0) {
                return null;
            }
            at = p + 1;
        }
        if (at >= ids[t].size()) {
            return null;
        }
        return record((String) texts[t].get(ids[t].elementAt(at)));
    }

    /** A record of a text: its UTF-8 length and bytes. */
    static byte[] record(String text) {
        try {
            byte[] b = text.getBytes("UTF-8");
            byte[] r = new byte[4 + b.length];
            r[0] = (byte) (b.length >>> 24);
            r[1] = (byte) (b.length >>> 16);
            r[2] = (byte) (b.length >>> 8);
            r[3] = (byte) b.length;
            System.arraycopy(b, 0, r, 4, b.length);
            return r;
        } catch (java.io.UnsupportedEncodingException e) {
            return null;
        }
    }

    /** Adds a stored text under a new id; returns the id. */
    int seed(int type, String text) {
        int id = nextId++;
        String hex = Integer.toHexString(id);
        int inner = text.indexOf(type == PIM.CONTACT_LIST ? "END:VCARD" : type == PIM.EVENT_LIST ? "END:VEVENT"
            : "END:VTODO");
        String withUid = text.substring(0, inner) + "UID:" + hex + "\r\n" + text.substring(inner);
        ids[type - 1].addElement(new Integer(id));
        texts[type - 1].put(new Integer(id), withUid);
        return id;
    }

    public String commit(PIMItemImpl item) throws PIMException {
        PimListImpl list = (PimListImpl) item.getPIMList();
        int type = list.getType();
        String uid = item.uid;
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        PimFieldValues u = item.findFieldValues(type == PIM.CONTACT_LIST ? Contact.UID : Event.UID);
        int held = u == null ? 0 : u.count;
        try {
            // the text is written without the UID value; the store adds its own line
            if (u != null) {
                u.count = 0;
            }
            PIM.getInstance().toSerialFormat(item, out, "UTF-8",
                type == PIM.CONTACT_LIST ? "VCARD/2.1" : "VCALENDAR/1.0");
        } catch (java.io.UnsupportedEncodingException e) {
            throw new PIMException();
        } finally {
            if (u != null) {
                u.count = held;
            }
        }
        String text = new String(out.toByteArray());
        int id;
        if (uid == null) {
            id = nextId++;
            ids[type - 1].addElement(new Integer(id));
        } else {
            Integer known = parseId(uid);
            if (known == null || !texts[type - 1].containsKey(known)) {
                throw new PIMException();
            }
            id = known.intValue();
        }
        String hex = Integer.toHexString(id);
        int inner = text.indexOf(type == PIM.CONTACT_LIST ? "END: VCARD" : type == PIM.EVENT_LIST ? "END: VEVENT"
            : "END: VTODO");
        texts[type - 1].put(new Integer(id), text.substring(0, inner) + "UID:" + hex + "\r\n" + text.substring(inner));
        item.revision = -1;
        return hex;
    }
}
