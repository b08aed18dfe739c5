/*
 * The contact list: the contact fields with their data types and labels, the attribute and
 * element labels, and the contact factories and removal.
 */
package com.zelk.pim;

import com.zelk.system.LocalizedStrings;
import javax.microedition.pim.Contact;
import javax.microedition.pim.ContactList;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.UnsupportedFieldException;

public final class ContactListImpl extends PimListImpl implements ContactList {
    /** Field id (from 100), data type, label id. */
    private static final int[][] FIELDS = {
        {Contact.ADDR, PIMItem.STRING_ARRAY, 3}, {Contact.BIRTHDAY, PIMItem.DATE, 13},
        {Contact.CLASS, PIMItem.INT, 18}, {Contact.EMAIL, PIMItem.STRING, 4},
        {Contact.FORMATTED_ADDR, PIMItem.STRING, 6}, {Contact.FORMATTED_NAME, PIMItem.STRING, 5},
        {Contact.NAME, PIMItem.STRING_ARRAY, 2}, {Contact.NICKNAME, PIMItem.STRING, 7},
        {Contact.NOTE, PIMItem.STRING, 8}, {Contact.ORG, PIMItem.STRING, 9},
        {Contact.PHOTO, PIMItem.BINARY, 14}, {Contact.PHOTO_URL, PIMItem.STRING, 16},
        {Contact.PUBLIC_KEY, PIMItem.BINARY, 15}, {Contact.PUBLIC_KEY_STRING, PIMItem.STRING, 17},
        {Contact.REVISION, PIMItem.DATE, 1}, {Contact.TEL, PIMItem.STRING, 10},
        {Contact.TITLE, PIMItem.STRING, 11}, {Contact.UID, PIMItem.STRING, 0},
        {Contact.URL, PIMItem.STRING, 12},
    };
    /** The ten attributes in order with their label ids. */
    private static final int[][] ATTRIBUTES = {
        {Contact.ATTR_ASST, 19}, {Contact.ATTR_AUTO, 20}, {Contact.ATTR_FAX, 21}, {Contact.ATTR_HOME, 22},
        {Contact.ATTR_MOBILE, 23}, {Contact.ATTR_OTHER, 24}, {Contact.ATTR_PAGER, 25},
        {Contact.ATTR_PREFERRED, 26}, {Contact.ATTR_SMS, 27}, {Contact.ATTR_WORK, 28},
    };
    /** Label ids of the ADDR elements 0..6 and the NAME elements 0..4. */
    private static final int[] ADDR_LABELS = {33, 31, 36, 32, 35, 34, 30};
    private static final int[] NAME_LABELS = {37, 38, 39, 40, 41};

    private static String[] attributeLabels;
    private static String[] addrLabels;
    private static String[] nameLabels;

    /** A closed contact list of a name ("" for the default list). */
    public ContactListImpl(String name) {
        super(name, PIM.CONTACT_LIST);
        for (int i = 0; i < FIELDS.length; i++) {
            labels.put(new Integer(FIELDS[i][0]), LocalizedStrings.pimText(FIELDS[i][2]));
        }
        synchronized (ContactListImpl.class) {
            if (addrLabels == null || nameLabels == null) {
                addrLabels = texts(ADDR_LABELS);
                nameLabels = texts(NAME_LABELS);
            }
            if (attributeLabels == null) {
                int[] ids = new int[ATTRIBUTES.length];
                for (int i = 0; i < ids.length; i++) {
                    ids[i] = ATTRIBUTES[i][1];
                }
                attributeLabels = texts(ids);
            }
        }
    }

    /** The localized texts of ids. */
    private static String[] texts(int[] ids) {
        String[] r = new String[ids.length];
        for (int i = 0; i < ids.length; i++) {
            r[i] = LocalizedStrings.pimText(ids[i]);
        }
        return r;
    }

    /** Whether field is a contact field other than the string arrays. */
    static boolean isStandard(int field) {
        return dataType(field) >= 0 && field != Contact.NAME && field != Contact.ADDR;
    }

    /** The data type of a contact field, -1 when it is none. */
    static int dataType(int field) {
        int i = field - Contact.ADDR;
        return i >= 0 && i < FIELDS.length ? FIELDS[i][1] : -1;
    }

    /** A new contact. */
    public Contact createContact() {
        return new ContactImpl(this);
    }

    /** A new contact copied from one of this implementation. */
    public Contact importContact(Contact contact) {
        if (contact == null) {
            throw new NullPointerException("Item is null");
        }
        ContactImpl source = (ContactImpl) contact;
        ContactImpl copy = new ContactImpl(this);
        copy.importFrom(source);
        return copy;
    }

    /** Removes a committed contact. */
    public void removeContact(Contact contact) throws PIMException {
        checkWritable();
        checkOpen();
        if (contact == null) {
            throw new NullPointerException("Item is null");
        }
        removeCommitted((ContactImpl) contact);
    }

    /** Removal by kind, for category deletion. */
    void removeItem(PIMItemImpl item) throws PIMException {
        removeContact((Contact) item);
    }

    /** The label of an attribute some supported field has. */
    public String getAttributeLabel(int attribute) {
        int index = -1;
        for (int i = 0; i < ATTRIBUTES.length; i++) {
            if (ATTRIBUTES[i][0] == attribute) {
                index = i;
            }
        }
        if (index < 0) {
            throw new IllegalArgumentException("Attribute is not valid");
        }
        for (int i = 0; i < fields.length; i++) {
            if (holds((int[]) attributes.get(new Integer(fields[i])), attribute)) {
                return attributeLabels[index];
            }
        }
        throw new UnsupportedFieldException("Attribute is not supported");
    }

    /** The label of a supported element of NAME or ADDR. */
    public String getArrayElementLabel(int stringArrayField, int arrayElement) {
        if (stringArrayField != Contact.NAME && stringArrayField != Contact.ADDR) {
            throw new IllegalArgumentException("StringArrayField is not valid");
        }
        String[] table = stringArrayField == Contact.NAME ? nameLabels : addrLabels;
        if (arrayElement < 0 || arrayElement >= table.length) {
            throw new IllegalArgumentException("arrayElement is not valid");
        }
        int[] e = (int[]) arrayElements.get(new Integer(stringArrayField));
        if (e == null) {
            throw new UnsupportedFieldException("Unsupported field");
        }
        if (!holds(e, arrayElement)) {
            throw new UnsupportedFieldException("Unsupported Array element");
        }
        return table[arrayElement];
    }

    /** 7 for ADDR, 5 for NAME, when supported. */
    public int stringArraySize(int stringArrayField) {
        if (stringArrayField != Contact.NAME && stringArrayField != Contact.ADDR) {
            throw new IllegalArgumentException("stringArrayField is not valid");
        }
        checkFieldSupported(stringArrayField);
        return stringArrayField == Contact.ADDR ? 7 : 5;
    }
}
