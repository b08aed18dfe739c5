/*
 * The second stage of the text reader: turns the collected components into Contact, Event and
 * ToDo items, undoing the value encodings and filling the fields with the items' own add
 * operations. Items are made in the reader's target list, else in a default list opened for
 * this purpose and detached afterwards. Also reads the dates and repeat rules of PIM text.
 */
package com.zelk.pim;

import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;
import java.util.Vector;
import javax.microedition.pim.Contact;
import javax.microedition.pim.Event;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.RepeatRule;
import javax.microedition.pim.ToDo;
import javax.microedition.pim.UnsupportedFieldException;

final class PimTextBuilder {
    private final PimTextParser parser;
    private final PimListImpl[] defaultLists = new PimListImpl[3];

    PimTextBuilder(PimTextParser parser) {
        this.parser = parser;
    }

    /** Closes the default lists opened for this text. */
    void closeDefaultLists() {
        for (int i = 0; i < defaultLists.length; i++) {
            if (defaultLists[i] != null) {
                try {
                    defaultLists[i].close();
                } catch (PIMException e) {
                    // a list that is already closed has nothing to end
                }
                defaultLists[i] = null;
            }
        }
    }

    /** The list of a type to make items in, or null. */
    private PimListImpl listFor(int type) {
        PimListImpl target = parser.targetList;
        if (target != null) {
            return target.type == type ? target : null;
        }
        if (defaultLists[type - 1] == null) {
            try {
                defaultLists[type - 1] = (PimListImpl) PIMImpl.openPIMListInternal(type, PIM.READ_ONLY);
            } catch (PIMException e) {
                return null;
            }
        }
        return defaultLists[type - 1];
    }

    /** The property named name (ignoring case) of a component, or null. */
    private static PimTextProperty find(PimTextComponent c, String name) {
        for (int i = 0; i < c.properties.size(); i++) {
            PimTextProperty p = (PimTextProperty) c.properties.elementAt(i);
            if (p.name.trim().equalsIgnoreCase(name)) {
                return p;
            }
        }
        return null;
    }

    /** The items of a calendar; null without a calendar-level VERSION 1.0. */
    Vector buildCalendarItems(Vector components) {
        boolean found = false;
        for (int i = components.size() - 1; i >= 0; i--) {
            PimTextComponent c = (PimTextComponent) components.elementAt(i);
            if (c.kind.length() != 0) {
                continue;
            }
            for (int k = 0; k < c.properties.size(); k++) {
                PimTextProperty p = (PimTextProperty) c.properties.elementAt(k);
                if (p.name.trim().equalsIgnoreCase("VERSION") && "1.0".equals(p.value)) {
                    components.removeElementAt(i);
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            return null;
        }
        Vector items = new Vector(10, 0);
        for (int i = 0; i < components.size(); i++) {
            PimTextComponent c = (PimTextComponent) components.elementAt(i);
            PIMItem item = null;
            if (c.kind.equalsIgnoreCase("VEVENT")) {
                item = buildEvent(c);
            } else if (c.kind.equalsIgnoreCase("VTODO")) {
                item = buildToDo(c);
            }
            if (item != null) {
                items.addElement(item);
            }
        }
        return items;
    }

    /** The contacts of a card (and its nested cards); null without a VERSION 2.1 or 3.0. */
    Vector buildCards(Vector components) {
        boolean found = false;
        for (int i = 0; i < components.size(); i++) {
            PimTextComponent c = (PimTextComponent) components.elementAt(i);
            for (int k = 0; k < c.properties.size(); k++) {
                PimTextProperty p = (PimTextProperty) c.properties.elementAt(k);
                if (p.name.trim().equalsIgnoreCase("VERSION") && ("2.1".equals(p.value) || "3.0".equals(p.value))) {
                    parser.version = p.value;
                    found = true;
                    break;
                }
            }
        }
        if (parser.nestedSeen && components.size() >= 2) {
            PimTextComponent outer = (PimTextComponent) components.elementAt(0);
            for (int i = 1; i < components.size(); i++) {
                PimTextComponent c = (PimTextComponent) components.elementAt(i);
                for (int k = 0; k < outer.properties.size(); k++) {
                    PimTextProperty p = (PimTextProperty) outer.properties.elementAt(k);
                    if (!p.name.trim().equalsIgnoreCase("VERSION")) {
                        c.properties.addElement(p);
                    }
                }
            }
            components.removeElementAt(0);
        }
        if (!found) {
            return null;
        }
        Vector items = new Vector(10, 0);
        for (int i = 0; i < components.size(); i++) {
            PIMItem item = buildContact((PimTextComponent) components.elementAt(i));
            if (item != null) {
                items.addElement(item);
            }
        }
        return items;
    }

    /** The first value of the parameter named name, or null. */
    private static String paramValue(PimTextProperty p, String name) {
        for (int i = 0; i < p.params.size(); i++) {
            PimTextParam a = (PimTextParam) p.params.elementAt(i);
            if (a.name.equalsIgnoreCase(name) && a.values.size() > 0) {
                return (String) a.values.elementAt(0);
            }
        }
        return null;
    }

    /** Characters 0..255 as bytes. */
    private static byte[] latin1(String s) {
        byte[] b = new byte[s.length()];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) s.charAt(i);
        }
        return b;
    }

    /**
     * The value with its encodings undone: Base64 (kept as text where the value is binary),
     * quoted-printable (its bytes read in the property's charset, UTF-8 by default; kept as
     * Base64 text where the value is binary). A malformed escape gives null.
     */
    private static String decode(PimTextProperty p, boolean textValue, boolean contact) {
        String v = p.value;
        String decoded = null;
        for (int i = 0; i < p.params.size(); i++) {
            PimTextParam a = (PimTextParam) p.params.elementAt(i);
            if (!a.name.equalsIgnoreCase("ENCODING") || a.values.size() == 0) {
                continue;
            }
            String e = (String) a.values.elementAt(0);
            if (e.equalsIgnoreCase("BASE64")) {
                if (textValue) {
                    decoded = PimValueCodec.decodeBase64(v);
                }
            } else if (e.equalsIgnoreCase("QUOTED-PRINTABLE")) {
                String q = PimValueCodec.decodeQuotedPrintable(v);
                if (q == null) {
                    return null;
                }
                decoded = textValue ? PimValueCodec.bytesAsCharset(q, paramValue(p, "CHARSET"))
                    : PimValueCodec.encodeBase64(latin1(q));
            }
        }
        if (decoded != null && (!contact || decoded.length() > 0)) {
            return decoded;
        }
        return v == null ? "" : v.trim();
    }

    /** A contact of a card component, or null. */
    PIMItem buildContact(PimTextComponent c) {
        PimListImpl list = listFor(PIM.CONTACT_LIST);
        if (list == null) {
            return null;
        }
        ContactImpl item = new ContactImpl(list);
        PimTextProperty version = find(c, "VERSION");
        if (version != null) {
            String v = version.value == null ? "" : version.value.trim();
            if (!v.equals("2.1") && !v.equals("3.0")) {
                return null;
            }
            c.properties.removeElement(version);
        }
        boolean v30 = "3.0".equals(parser.version);
        for (int i = 0; i < c.properties.size(); i++) {
            PimTextProperty p = (PimTextProperty) c.properties.elementAt(i);
            if (p.value == null || p.value.length() == 0) {
                continue;
            }
            String name = p.name.trim().toUpperCase();
            boolean text = !name.equals("KEY");
            if (name.equals("PHOTO")) {
                for (int k = 0; k < p.params.size(); k++) {
                    String pn = ((PimTextParam) p.params.elementAt(k)).name;
                    if (pn.equalsIgnoreCase("ENCODING")) {
                        text = false;
                    } else if (pn.equalsIgnoreCase("VALUE")) {
                        text = true;
                        break;
                    }
                }
            }
            String v = decode(p, text, true);
            if (v == null) {
                return null;
            }
            boolean ok = true;
            if (name.equals("N")) {
                ok = addStringArrayField(item, v, list, p, Contact.NAME);
            } else if (name.equals("ADR")) {
                ok = addStringArrayField(item, v, list, p, Contact.ADDR);
            } else if (name.equals("EMAIL")) {
                ok = addTyped(item, v, list, p, Contact.EMAIL, false);
            } else if (name.equals("FN")) {
                ok = addStringField(item, v, list, Contact.FORMATTED_NAME);
            } else if (name.equals("NICKNAME")) {
                ok = v30 ? addNicknames(item, v, list) : addStringField(item, v, list, Contact.NICKNAME);
            } else if (name.equals("NOTE")) {
                ok = addStringField(item, v, list, Contact.NOTE);
            } else if (name.equals("ORG")) {
                ok = addStringField(item, v, list, Contact.ORG);
            } else if (name.equals("TEL")) {
                ok = addTyped(item, v, list, p, Contact.TEL, true);
            } else if (name.equals("LABEL")) {
                ok = addTyped(item, v, list, p, Contact.FORMATTED_ADDR, false);
            } else if (name.equals("TITLE")) {
                ok = addStringField(item, v, list, Contact.TITLE);
            } else if (name.equals("URL")) {
                ok = addStringField(item, v, list, Contact.URL);
            } else if (name.equals("BDAY")) {
                ok = addDateField(item, v, list, Contact.BIRTHDAY);
            } else if (name.equals("REV")) {
                setRevision(item, v);
            } else if (name.equals("PHOTO")) {
                ok = addPhoto(item, v, list, p);
            } else if (name.equals("KEY")) {
                ok = addBinaryField(item, v, list, Contact.PUBLIC_KEY);
            } else if (name.equals("X-ZELK-KEY-STR")) {
                ok = addStringField(item, v, list, Contact.PUBLIC_KEY_STRING);
            } else if (name.equals("X-ZELK-CLASS")) {
                ok = addClassField(item, v, list);
            } else if (name.equals("CLASS")) {
                ok = v30 && addClassField(item, v, list);
            } else if (name.equals("X-ZELK-CATEGORIES")) {
                ok = addCategories(item, v, list);
            } else if (name.equals("CATEGORIES")) {
                ok = v30 && addCategories(item, v, list);
            } else if (name.equals("UID")) {
                setUid(item, v);
            }
            if (!ok) {
                return null;
            }
        }
        return finish(item);
    }

    /** Detaches an item made in a default list. */
    private PIMItem finish(PIMItemImpl item) {
        if (parser.targetList == null) {
            item.list = null;
        }
        return item;
    }

    /** The store identifier from a UID line. */
    private static void setUid(PIMItemImpl item, String v) {
        item.setUidValue(v);
        item.uid = v;
    }

    /** The revision from a REV or LAST-MODIFIED line, when it is a date. */
    private static void setRevision(PIMItemImpl item, String v) {
        Date d = parseDateTime(v);
        if (d != null) {
            item.setRevisionValue(d.getTime());
            item.revision = d.getTime();
        }
    }

    /** An event of a VEVENT component, or null. */
    PIMItem buildEvent(PimTextComponent c) {
        PimListImpl list = listFor(PIM.EVENT_LIST);
        if (list == null) {
            return null;
        }
        EventImpl item = new EventImpl(list);
        long pendingAlarm = 0;
        boolean alarmPending = false;
        for (int i = 0; i < c.properties.size(); i++) {
            PimTextProperty p = (PimTextProperty) c.properties.elementAt(i);
            String name = p.name.trim().toUpperCase();
            String v = decode(p, true, false);
            if (v == null) {
                return null;
            }
            boolean ok = true;
            try {
                if (name.equals("LOCATION")) {
                    ok = addStringField(item, v, list, Event.LOCATION);
                } else if (name.equals("DESCRIPTION")) {
                    ok = addStringField(item, v, list, Event.NOTE);
                } else if (name.equals("SUMMARY")) {
                    ok = addStringField(item, v, list, Event.SUMMARY);
                } else if (name.equals("UID")) {
                    setUid(item, v);
                } else if (name.equals("DTSTART")) {
                    ok = addDateField(item, v, list, Event.START);
                    if (ok && alarmPending && item.countValues(Event.START) > 0) {
                        addAlarm(item, list, pendingAlarm, 1);
                        alarmPending = false;
                    }
                } else if (name.equals("DTEND")) {
                    ok = addDateField(item, v, list, Event.END);
                } else if (name.equals("LAST-MODIFIED") || name.equals("REV")) {
                    setRevision(item, v);
                } else if (name.equals("CLASS")) {
                    ok = addClassField(item, v, list);
                } else if (name.equals("DALARM")) {
                    int semi = v.indexOf(';');
                    Date d = parseDateTime(semi >= 0 ? v.substring(0, semi) : v);
                    if (d != null) {
                        if (!list.isSupportedField(Event.START) || item.countValues(Event.START) == 0) {
                            pendingAlarm = d.getTime();
                            alarmPending = true;
                        } else {
                            addAlarm(item, list, d.getTime(), 0);
                        }
                    }
                } else if (name.equals("CATEGORIES")) {
                    ok = addCategories(item, v, list);
                } else if (name.equals("RRULE")) {
                    ok = readRepeatRule(item, v);
                }
            } catch (RuntimeException e) {
                return null;
            }
            if (!ok) {
                return null;
            }
        }
        return finish(item);
    }

    /** Adds the alarm as seconds before START when the list has room; at least minimum seconds. */
    private static void addAlarm(EventImpl item, PimListImpl list, long alarmTime, int minimum) {
        long start = item.getDate(Event.START, 0);
        int seconds = (int) ((start - alarmTime) / 1000);
        if (seconds >= minimum && list.isSupportedField(Event.ALARM)
            && item.countValues(Event.ALARM) < list.rawMaxValues(Event.ALARM)) {
            item.addInt(Event.ALARM, PIMItem.ATTR_NONE, seconds);
        }
    }

    /** A to-do of a VTODO component, or null. */
    PIMItem buildToDo(PimTextComponent c) {
        PimListImpl list = listFor(PIM.TODO_LIST);
        if (list == null) {
            return null;
        }
        ToDoImpl item = new ToDoImpl(list);
        for (int i = 0; i < c.properties.size(); i++) {
            PimTextProperty p = (PimTextProperty) c.properties.elementAt(i);
            String name = p.name.trim().toUpperCase();
            String v = decode(p, true, false);
            if (v == null) {
                return null;
            }
            boolean ok = true;
            if (name.equals("SUMMARY")) {
                ok = addStringField(item, v, list, ToDo.SUMMARY);
            } else if (name.equals("DESCRIPTION")) {
                ok = addStringField(item, v, list, ToDo.NOTE);
            } else if (name.equals("LAST-MODIFIED") || name.equals("REV")) {
                setRevision(item, v);
            } else if (name.equals("COMPLETED")) {
                ok = addDateField(item, v, list, ToDo.COMPLETION_DATE);
            } else if (name.equals("STATUS")) {
                ok = addCompletedField(item, v, list, ToDo.COMPLETED);
            } else if (name.equals("DUE")) {
                ok = addDateField(item, v, list, ToDo.DUE);
            } else if (name.equals("CLASS")) {
                ok = addClassField(item, v, list);
            } else if (name.equals("PRIORITY")) {
                ok = addIntField(item, v, list, ToDo.PRIORITY);
            } else if (name.equals("UID")) {
                setUid(item, v);
            } else if (name.equals("CATEGORIES")) {
                ok = addCategories(item, v, list);
            }
            if (!ok) {
                return null;
            }
        }
        return finish(item);
    }

    /** The common rules: 1 to add, 0 to skip (true), an empty value or a full or unsupported field skips. */
    private static boolean mayAdd(PIMItemImpl item, String v, PimListImpl list, int field) {
        return v.length() > 0 && list.isSupportedField(field) && item.countValues(field) < list.rawMaxValues(field);
    }

    private static boolean addStringField(PIMItemImpl item, String v, PimListImpl list, int field) {
        try {
            if (mayAdd(item, v, list, field)) {
                item.addString(field, PIMItem.ATTR_NONE, v);
            }
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    private static boolean addDateField(PIMItemImpl item, String v, PimListImpl list, int field) {
        try {
            if (mayAdd(item, v, list, field)) {
                Date d = parseDateTime(v);
                if (d != null) {
                    item.addDate(field, PIMItem.ATTR_NONE, d.getTime());
                }
            }
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    private static boolean addIntField(PIMItemImpl item, String v, PimListImpl list, int field) {
        try {
            if (mayAdd(item, v, list, field)) {
                item.addInt(field, PIMItem.ATTR_NONE, Integer.parseInt(v));
            }
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    private static boolean addCompletedField(PIMItemImpl item, String v, PimListImpl list, int field) {
        if (field != ToDo.COMPLETED) {
            return false;
        }
        try {
            if (mayAdd(item, v, list, field)) {
                item.addBoolean(field, PIMItem.ATTR_NONE, v.equalsIgnoreCase("COMPLETED"));
            }
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    private static boolean addBinaryField(PIMItemImpl item, String v, PimListImpl list, int field) {
        try {
            if (mayAdd(item, v, list, field)) {
                byte[] b = v.getBytes();
                item.addBinary(field, PIMItem.ATTR_NONE, b, 0, b.length);
            }
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    private static boolean addPhoto(PIMItemImpl item, String v, PimListImpl list, PimTextProperty p) {
        String value = paramValue(p, "VALUE");
        if (value != null && value.equalsIgnoreCase("URL")) {
            return addStringField(item, v, list, Contact.PHOTO_URL);
        }
        return addBinaryField(item, v, list, Contact.PHOTO);
    }

    /** NICKNAME of a 3.0 card: one value per piece between commas, while the field has room. */
    private static boolean addNicknames(PIMItemImpl item, String v, PimListImpl list) {
        try {
            if (v.length() == 0 || !list.isSupportedField(Contact.NICKNAME)) {
                return true;
            }
            int limit = list.rawMaxValues(Contact.NICKNAME);
            int start = 0;
            while (true) {
                int comma = v.indexOf(',', start);
                String piece = comma < 0 ? v.substring(start) : v.substring(start, comma);
                if (item.countValues(Contact.NICKNAME) < limit) {
                    item.addString(Contact.NICKNAME, PIMItem.ATTR_NONE, piece);
                }
                if (comma < 0) {
                    return true;
                }
                start = comma + 1;
            }
        } catch (RuntimeException e) {
            return false;
        }
    }

    /** CLASS from its word; an unsupported field is passed over, a refused value drops the item. */
    private static boolean addClassField(PIMItemImpl item, String v, PimListImpl list) {
        int k = item.kind();
        int field = k == PIM.CONTACT_LIST ? Contact.CLASS : k == PIM.EVENT_LIST ? Event.CLASS : ToDo.CLASS;
        int value;
        if (v.equalsIgnoreCase("PUBLIC")) {
            value = Contact.CLASS_PUBLIC;
        } else if (v.equalsIgnoreCase("PRIVATE")) {
            value = Contact.CLASS_PRIVATE;
        } else if (v.equalsIgnoreCase("CONFIDENTIAL")) {
            value = Contact.CLASS_CONFIDENTIAL;
        } else {
            return true;
        }
        try {
            if (mayAdd(item, v, list, field)) {
                item.addInt(field, PIMItem.ATTR_NONE, value);
            }
            return true;
        } catch (UnsupportedFieldException e) {
            return true;
        } catch (IllegalArgumentException e) {
            return false;
        }
    }

    /** The categories the list knows, up to the item's maximum. */
    private boolean addCategories(PIMItemImpl item, String v, PimListImpl list) {
        try {
            char separator = parser.categoryMode == 1 ? ';' : ',';
            Vector pieces = new Vector();
            int start = 0;
            while (true) {
                int i = v.indexOf(separator, start);
                pieces.addElement(i < 0 ? v.substring(start) : v.substring(start, i));
                if (i < 0) {
                    break;
                }
                start = i + 1;
            }
            int n = Math.min(pieces.size(), item.maxCategories());
            for (int i = 0; i < n; i++) {
                String c = (String) pieces.elementAt(i);
                if (list.isCategory(c)) {
                    item.addToCategory(c);
                }
            }
            return true;
        } catch (Exception e) {
            return false;
        }
    }

    /** The attribute of a TYPE word for TEL (tel) or for EMAIL and LABEL. */
    private static int typeBit(String word, boolean tel) {
        String w = word.trim().toUpperCase();
        if (w.equals("WORK")) {
            return Contact.ATTR_WORK;
        } else if (w.equals("HOME")) {
            return Contact.ATTR_HOME;
        } else if (w.equals("PREF")) {
            return Contact.ATTR_PREFERRED;
        } else if (w.equals("X-ZELK-OTHER")) {
            return Contact.ATTR_OTHER;
        } else if (!tel) {
            return 0;
        } else if (w.equals("X-ZELK-ASST")) {
            return Contact.ATTR_ASST;
        } else if (w.equals("CAR")) {
            return Contact.ATTR_AUTO;
        } else if (w.equals("PAGER")) {
            return Contact.ATTR_PAGER;
        } else if (w.equals("CELL")) {
            return Contact.ATTR_MOBILE;
        } else if (w.equals("FAX")) {
            return Contact.ATTR_FAX;
        } else if (w.equals("MSG")) {
            return Contact.ATTR_SMS;
        } else if (w.equals("BBS") || w.equals("MODEM") || w.equals("ISDN")) {
            return Contact.ATTR_OTHER;
        }
        return 0;
    }

    /** TEL, EMAIL or LABEL with the attributes of its TYPE parameters. */
    private static boolean addTyped(PIMItemImpl item, String v, PimListImpl list, PimTextProperty p, int field,
        boolean tel) {
        int attributes = 0;
        for (int i = 0; i < p.params.size(); i++) {
            PimTextParam a = (PimTextParam) p.params.elementAt(i);
            if (!a.name.equalsIgnoreCase("TYPE")) {
                continue;
            }
            for (int k = 0; k < a.values.size(); k++) {
                attributes |= typeBit((String) a.values.elementAt(k), tel);
            }
        }
        try {
            if (mayAdd(item, v, list, field)) {
                item.addString(field, attributes, v);
            }
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    /** NAME or ADDR: the pieces between ";" as elements, unsupported elements null. */
    private static boolean addStringArrayField(PIMItemImpl item, String v, PimListImpl list, PimTextProperty p,
        int field) {
        try {
            if (!mayAdd(item, v, list, field)) {
                return true;
            }
            int size = list.stringArraySize(field);
            if (size <= 0) {
                return true;
            }
            String[] array = new String[size];
            PimTextTokenizer t = new PimTextTokenizer(v, ";");
            int i = 0;
            String piece;
            while (i < size && (piece = t.nextToken()) != null) {
                array[i++] = piece;
            }
            if (i < size) {
                array[i] = t.rest;
            }
            for (int k = 0; k < size; k++) {
                if (!list.isSupportedArrayElement(field, k)) {
                    array[k] = null;
                }
            }
            int attributes = 0;
            if (field == Contact.ADDR) {
                for (int k = 0; k < p.params.size(); k++) {
                    PimTextParam a = (PimTextParam) p.params.elementAt(k);
                    for (int j = 0; j < a.values.size(); j++) {
                        String w = ((String) a.values.elementAt(j)).toUpperCase();
                        if (w.equals("WORK")) {
                            attributes |= Contact.ATTR_WORK;
                        } else if (w.equals("HOME")) {
                            attributes |= Contact.ATTR_HOME;
                        } else if (w.equals("X-ZELK-OTHER")) {
                            attributes |= Contact.ATTR_OTHER;
                        } else if (w.equals("PREF")) {
                            attributes |= Contact.ATTR_PREFERRED;
                        }
                    }
                }
            }
            item.addStringArray(field, attributes, array);
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    /** A date-time text (YYYYMMDDTHHMMSS, UTC with a trailing Z), or a date; null when it is neither. */
    static Date parseDateTime(String s) {
        if (s.length() < 15) {
            return s.length() == 8 || s.length() == 10 ? parseDate(s) : null;
        }
        int year;
        int month;
        int day;
        int hour;
        int minute;
        int second;
        try {
            year = Integer.parseInt(s.substring(0, 4));
            month = Integer.parseInt(s.substring(4, 6));
            day = Integer.parseInt(s.substring(6, 8));
            hour = Integer.parseInt(s.substring(9, 11));
            minute = Integer.parseInt(s.substring(11, 13));
            second = Integer.parseInt(s.substring(13, 15));
        } catch (NumberFormatException e) {
            return null;
        }
        if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59
            || second < 0 || second > 59) {
            return null;
        }
        Calendar c = s.length() >= 16 && s.charAt(15) == 'Z'
            ? Calendar.getInstance(TimeZone.getTimeZone("UTC")) : Calendar.getInstance();
        try {
            c.set(Calendar.YEAR, year);
            c.set(Calendar.MONTH, month - 1);
            c.set(Calendar.DAY_OF_MONTH, day);
            c.set(Calendar.HOUR_OF_DAY, hour);
            c.set(Calendar.MINUTE, minute);
            c.set(Calendar.SECOND, second);
            c.set(Calendar.MILLISECOND, 0);
            return c.getTime();
        } catch (RuntimeException e) {
            return null;
        }
    }

    /** YYYYMMDD or YYYY-MM-DD at local midnight, or null. */
    static Date parseDate(String s) {
        try {
            int year;
            int month;
            int day;
            if (s.charAt(4) == '-' && s.charAt(7) == '-') {
                year = Integer.parseInt(s.substring(0, 4));
                month = Integer.parseInt(s.substring(5, 7));
                day = Integer.parseInt(s.substring(8));
            } else {
                year = Integer.parseInt(s.substring(0, 4));
                month = Integer.parseInt(s.substring(4, 6));
                day = Integer.parseInt(s.substring(6));
            }
            Calendar c = Calendar.getInstance();
            c.set(Calendar.YEAR, year);
            c.set(Calendar.MONTH, month - 1);
            c.set(Calendar.DAY_OF_MONTH, day);
            c.set(Calendar.HOUR_OF_DAY, 0);
            c.set(Calendar.MINUTE, 0);
            c.set(Calendar.SECOND, 0);
            c.set(Calendar.MILLISECOND, 0);
            return c.getTime();
        } catch (RuntimeException e) {
            return null;
        }
    }

    /** The week constant of a position ("1".."5" with "+" or "-"), -1 for another. */
    static int positionValue(String number, char sign) {
        int[] plus = {RepeatRule.FIRST, RepeatRule.SECOND, RepeatRule.THIRD, RepeatRule.FOURTH, RepeatRule.FIFTH};
        int[] minus = {RepeatRule.LAST, RepeatRule.SECONDLAST, RepeatRule.THIRDLAST, RepeatRule.FOURTHLAST,
            RepeatRule.FIFTHLAST};
        if (number.length() != 1 || number.charAt(0) < '1' || number.charAt(0) > '5') {
            return -1;
        }
        int i = number.charAt(0) - '1';
        return sign == '+' ? plus[i] : sign == '-' ? minus[i] : -1;
    }

    /** The day constant of a weekday token, -1 for another. */
    static int weekdayValue(String token) {
        String[] names = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
        int[] days = {RepeatRule.MONDAY, RepeatRule.TUESDAY, RepeatRule.WEDNESDAY, RepeatRule.THURSDAY,
            RepeatRule.FRIDAY, RepeatRule.SATURDAY, RepeatRule.SUNDAY};
        for (int i = 0; i < names.length; i++) {
            if (names[i].equalsIgnoreCase(token)) {
                return days[i];
            }
        }
        return -1;
    }

    /** Sets an int field of a rule; false when the rule refuses it. */
    private static boolean setRuleInt(RepeatRule rule, int field, int value) {
        try {
            rule.setInt(field, value);
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    /** Reads an RRULE value into the event's rule; false for an unknown rule type or a daily list. */
    static boolean readRepeatRule(EventImpl item, String value) {
        if (value.length() == 0) {
            return true;
        }
        RepeatRule rule = item.getRepeat();
        if (rule == null) {
            rule = new RepeatRule();
        }
        int frequency;
        String kind;
        if (value.startsWith("MP") || value.startsWith("MD") || value.startsWith("YM") || value.startsWith("YD")) {
            kind = value.substring(0, 2);
            frequency = kind.charAt(0) == 'M' ? RepeatRule.MONTHLY : RepeatRule.YEARLY;
        } else if (value.startsWith("D")) {
            kind = "D";
            frequency = RepeatRule.DAILY;
        } else if (value.startsWith("W")) {
            kind = "W";
            frequency = RepeatRule.WEEKLY;
        } else {
            return false;
        }
        String rest = value.substring(kind.length());
        boolean changed = setRuleInt(rule, RepeatRule.FREQUENCY, frequency);
        int blank = rest.indexOf(' ');
        if (blank > 0) {
            try {
                changed |= setRuleInt(rule, RepeatRule.INTERVAL, Integer.parseInt(rest.substring(0, blank)));
            } catch (NumberFormatException e) {
                // a bad interval is passed over
            }
            rest = rest.substring(blank + 1);
        }
        PimTextTokenizer t = new PimTextTokenizer(rest, " ");
        int days = 0;
        int months = 0;
        String piece;
        while ((piece = t.nextToken()) != null) {
            if (kind.equals("D")) {
                return false;
            }
            try {
                if (kind.equals("W") || (kind.equals("MP") && !piece.endsWith("+") && !piece.endsWith("-"))) {
                    int d = weekdayValue(piece);
                    if (d > 0) {
                        days |= d;
                        changed |= setRuleInt(rule, RepeatRule.DAY_IN_WEEK, days);
                    }
                } else if (kind.equals("MP")) {
                    changed |= setRuleInt(rule, RepeatRule.WEEK_IN_MONTH,
                        positionValue(piece.substring(0, piece.length() - 1), piece.charAt(piece.length() - 1)));
                } else if (kind.equals("MD")) {
                    changed |= setRuleInt(rule, RepeatRule.DAY_IN_MONTH, Integer.parseInt(piece));
                } else if (kind.equals("YD")) {
                    changed |= setRuleInt(rule, RepeatRule.DAY_IN_YEAR, Integer.parseInt(piece));
                } else {
                    int m = Integer.parseInt(piece);
                    if (m >= 1 && m <= 12) {
                        months |= RepeatRule.JANUARY << (m - 1);
                        changed |= setRuleInt(rule, RepeatRule.MONTH_IN_YEAR, months);
                    }
                }
            } catch (NumberFormatException e) {
                // a piece that is not a number is passed over
            }
        }
        String last = t.rest;
        if (last.startsWith("#")) {
            try {
                int n = Integer.parseInt(last.substring(1));
                if (n != 0) {
                    changed |= setRuleInt(rule, RepeatRule.COUNT, n);
                }
            } catch (NumberFormatException e) {
                // a bad count is passed over
            }
        } else {
            Date d = parseDateTime(last);
            if (d != null) {
                rule.setDate(RepeatRule.END, d.getTime());
                changed = true;
            }
        }
        if (changed) {
            item.setRepeat(rule);
        }
        return true;
    }
}
