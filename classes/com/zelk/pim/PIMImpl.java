/*
 * The one PIM object: opens lists under the permission rules, names the lists of a type, and
 * converts single items to and from vCard and vCalendar text.
 */
package com.zelk.pim;

import com.zelk.ams.Scheduler;
import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.UnsupportedEncodingException;
import java.util.Vector;
import javax.microedition.pim.ContactList;
import javax.microedition.pim.EventList;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.PIMList;
import javax.microedition.pim.ToDoList;

public final class PIMImpl extends PIM {
    private static final String[][] PERMISSIONS = {
        {"javax.microedition.pim.ContactList.read", "javax.microedition.pim.ContactList.write"},
        {"javax.microedition.pim.EventList.read", "javax.microedition.pim.EventList.write"},
        {"javax.microedition.pim.ToDoList.read", "javax.microedition.pim.ToDoList.write"},
    };

    /** Opens the store connection; a store out of reach is reported and later calls fail. */
    public PIMImpl() {
        try {
            if (PimStore.current().openStore() < 0) {
                throw new IOException("PIM store not reachable");
            }
        } catch (IOException e) {
            e.printStackTrace();
        } catch (RuntimeException e) {
            // the one PIM object exists whatever the store does; its lists then fail to open
        }
    }

    /** The default list of a type. */
    public PIMList openPIMList(int pimListType, int mode) throws PIMException {
        return openPIMList(pimListType, mode, "");
    }

    /** A list of a type by name, after the permission checks of the mode. */
    public PIMList openPIMList(int pimListType, int mode, String name) throws PIMException {
        checkArguments(pimListType, mode, name);
        if ((mode & PIM.READ_ONLY) != 0) {
            Scheduler.checkPermission(PERMISSIONS[pimListType - 1][0]);
        }
        if ((mode & PIM.WRITE_ONLY) != 0) {
            Scheduler.checkPermission(PERMISSIONS[pimListType - 1][1]);
        }
        return openList(pimListType, mode, name);
    }

    /** The default list of a type without permission checks (for the runtime's own use). */
    public static PIMList openPIMListInternal(int pimListType, int mode) throws PIMException {
        return openPIMListInternal(pimListType, mode, "");
    }

    /** A list of a type by name without permission checks. */
    public static PIMList openPIMListInternal(int pimListType, int mode, String name) throws PIMException {
        checkArguments(pimListType, mode, name);
        return openList(pimListType, mode, name);
    }

    /** Mode first, then type, then name. */
    private static void checkArguments(int type, int mode, String name) {
        if (mode < PIM.READ_ONLY || mode > PIM.READ_WRITE) {
            throw new IllegalArgumentException();
        }
        checkType(type);
        if (name == null) {
            throw new NullPointerException("The name is null");
        }
    }

    /** A list type of 1..3, else IllegalArgumentException. */
    private static void checkType(int type) {
        if (type < PIM.CONTACT_LIST || type > PIM.TODO_LIST) {
            throw new IllegalArgumentException("Incorrect list type");
        }
    }

    /** The cached list of (type, name, mode), or a new one, opened once more. */
    private static PIMList openList(int type, int mode, String name) throws PIMException {
        PimListImpl list = PimListImpl.findCached(name, type, mode);
        if (list == null) {
            switch (type) {
                case PIM.CONTACT_LIST:
                    list = new ContactListImpl(name);
                    break;
                case PIM.EVENT_LIST:
                    list = new EventListImpl(name);
                    break;
                case PIM.TODO_LIST:
                    list = new ToDoListImpl(name);
                    break;
                default:
                    throw new PIMException("Type of PIM list is not supported", PIMException.LIST_NOT_ACCESSIBLE);
            }
        }
        list.open(mode);
        return list;
    }

    /** The names of the lists of a type. */
    public String[] listPIMLists(int pimListType) {
        checkType(pimListType);
        Scheduler.checkPermission(PERMISSIONS[pimListType - 1][0]);
        try {
            return decodeNameRecord(PimStore.current().listNames(pimListType));
        } catch (PIMException e) {
            return new String[0];
        }
    }

    /** The vCard formats for contacts, the vCalendar formats for events and to-dos. */
    public String[] supportedSerialFormats(int pimListType) {
        checkType(pimListType);
        return pimListType == PIM.CONTACT_LIST ? VCardWriter.SUPPORTED_FORMATS : VCalendarWriter.SUPPORTED_FORMATS;
    }

    /** Writes one item as vCard or vCalendar text. */
    public void toSerialFormat(PIMItem item, OutputStream os, String enc, String dataFormat)
        throws PIMException, UnsupportedEncodingException {
        if (os == null || dataFormat == null || item == null) {
            throw new NullPointerException();
        }
        if (enc == null) {
            enc = "UTF-8";
        }
        try {
            if (item instanceof ContactImpl) {
                if (!listed(VCardWriter.SUPPORTED_FORMATS, dataFormat)) {
                    throw new PIMException("Provided serial format is not supported", PIMException.UNSUPPORTED_VERSION);
                }
                int[] fields = item.getFields();
                VCardWriter w = new VCardWriter(os, dataFormat, enc);
                w.beginCard();
                String[] categories = item.getCategories();
                if (categories.length > 0) {
                    w.writeCategories(categories);
                }
                for (int i = 0; i < fields.length; i++) {
                    w.writeField(fields[i], (ContactImpl) item);
                }
                w.endCard();
            } else if (item instanceof EventImpl || item instanceof ToDoImpl) {
                if (!listed(VCalendarWriter.SUPPORTED_FORMATS, dataFormat)) {
                    throw new PIMException("VCALENDAR version incorrect", PIMException.UNSUPPORTED_VERSION);
                }
                boolean event = item instanceof EventImpl;
                int[] fields = item.getFields();
                VCalendarWriter w = new VCalendarWriter(os, enc);
                w.beginCalendar();
                if (event) {
                    w.beginEvent();
                } else {
                    w.beginToDo();
                }
                String[] categories = item.getCategories();
                if (categories.length > 0) {
                    w.writeCategories(categories);
                }
                for (int i = 0; i < fields.length; i++) {
                    if (event) {
                        w.writeEventField(fields[i], (PIMItemImpl) item);
                    } else {
                        w.writeToDoField(fields[i], (PIMItemImpl) item);
                    }
                }
                if (event) {
                    javax.microedition.pim.RepeatRule rule = ((EventImpl) item).getRepeat();
                    if (rule != null) {
                        w.writeRepeatRule(rule);
                    }
                    w.endEvent();
                } else {
                    w.endToDo();
                }
                w.endCalendar();
            }
        } catch (UnsupportedEncodingException e) {
            throw e;
        } catch (IOException e) {
            throw new PIMException("IO Error", PIMException.GENERAL_ERROR);
        }
    }

    /** Whether formats holds format exactly. */
    private static boolean listed(String[] formats, String format) {
        for (int i = 0; i < formats.length; i++) {
            if (formats[i].equals(format)) {
                return true;
            }
        }
        return false;
    }

    /** The items of one text object, belonging to no list. */
    public PIMItem[] fromSerialFormat(InputStream is, String enc) throws PIMException, UnsupportedEncodingException {
        return readItems(is, enc, null);
    }

    /** The items of one text object, made in list when it is given. */
    public static PIMItem[] readItems(InputStream is, String enc, PimListImpl list)
        throws PIMException, UnsupportedEncodingException {
        if (is == null) {
            throw new NullPointerException();
        }
        if (enc == null) {
            enc = "UTF-8";
        }
        Vector v = new PimTextParser(is, list, enc).parse();
        if (v == null) {
            throw new PIMException("Internal error", PIMException.GENERAL_ERROR);
        }
        PIMItem[] items = new PIMItem[v.size()];
        v.copyInto(items);
        return items;
    }

    /** The names of a name record: a count, then length-prefixed entries. */
    public static String[] decodeNameRecord(byte[] record) {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(record == null ? new byte[0] : record));
        int count;
        try {
            count = in.readInt();
        } catch (IOException e) {
            return new String[0];
        }
        // A count the record cannot hold is cut to what its bytes allow (four per entry at least).
        if (count < 0 || count > record.length / 4) {
            count = Math.max(0, Math.min(count, record.length / 4));
        }
        String[] names = new String[count];
        for (int i = 0; i < count; i++) {
            try {
                int length = in.readInt();
                if (length < 0 || length > in.available()) {
                    return names;
                }
                byte[] b = new byte[length];
                in.readFully(b);
                names[i] = new String(b);
            } catch (IOException e) {
                return names;
            }
        }
        return names;
    }
}
