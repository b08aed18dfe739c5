/*
 * The common part of the contact, event and to-do lists: the counted open and close against
 * the store, the cache through which repeated opens share one list object, the field
 * definitions the store reports at the first open, the access checks, categories and the
 * item queries.
 */
package com.zelk.pim;

import com.zelk.system.Finalizable;
import java.lang.ref.WeakReference;
import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;
import javax.microedition.pim.Contact;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.PIMList;
import javax.microedition.pim.UnsupportedFieldException;

public abstract class PimListImpl implements PIMList, Finalizable {
    /** One table per list type: name + ":" + mode -> WeakReference to the list. */
    private static final Hashtable[] listCache = {new Hashtable(16), new Hashtable(16), new Hashtable(16)};

    String name;
    final boolean isDefault;
    /** Store's handle and open flag, owned by the store. */
    public int nativeHandle;
    public byte nativeOpen;
    int openCount;
    int mode;
    final int type;
    int[] fields = new int[0];
    int[] maxValues = new int[0];
    Hashtable attributes = new Hashtable(16);
    Hashtable arrayElements = new Hashtable(16);
    final Hashtable labels = new Hashtable(16);

    /** A closed list of a type; the empty name makes the default list. */
    PimListImpl(String name, int type) {
        this.isDefault = name.length() == 0;
        this.name = isDefault ? null : name;
        this.type = type;
    }

    /** An unreachable list still open in the store is closed there. */
    public void finalize() {
        PimStore.current().finalizeList(this);
    }

    /** The list type: 1 contacts, 2 events, 3 to-dos. */
    public int getType() {
        return type;
    }

    /** The open mode of the first open. */
    public int getMode() {
        return mode;
    }

    /** The cached open list of (name, type, mode), or null. */
    static PimListImpl findCached(String name, int type, int mode) {
        Hashtable t = listCache[type - 1];
        String key = name + ":" + mode;
        synchronized (t) {
            WeakReference ref = (WeakReference) t.get(key);
            if (ref == null) {
                return null;
            }
            PimListImpl list = (PimListImpl) ref.get();
            if (list == null) {
                t.remove(key);
            }
            return list;
        }
    }

    /** Opens the list once more; the first open asks the store for the list and its fields. */
    synchronized void open(int mode) throws PIMException {
        openCount++;
        if (openCount > 1) {
            return;
        }
        this.mode = mode;
        attributes = new Hashtable(16);
        arrayElements = new Hashtable(16);
        fields = new int[0];
        PimStore store = PimStore.current();
        String storeName;
        try {
            storeName = store.open(this, name, mode, type);
        } catch (PIMException e) {
            openCount--;
            throw e;
        } catch (RuntimeException e) {
            openCount--;
            throw e;
        }
        try {
            Hashtable t = listCache[type - 1];
            t.put(storeName + ":" + mode, new WeakReference(this));
            if (name == null) {
                t.put(":" + mode, new WeakReference(this));
                name = storeName;
            }
            int[] f = store.supportedFields(this);
            if (f == null) {
                throw new PIMException("No fields", PIMException.GENERAL_ERROR);
            }
            int[] max = new int[f.length];
            for (int i = 0; i < f.length; i++) {
                int n = store.fieldValueCount(this, f[i]);
                max[i] = n == -1 ? Integer.MAX_VALUE : n;
            }
            fields = f;
            maxValues = max;
            for (int i = 0; i < f.length; i++) {
                Integer key = new Integer(f[i]);
                int[] a = store.supportedAttributes(this, f[i]);
                if (a != null) {
                    attributes.put(key, a);
                }
                if (isStringArrayField(type, f[i])) {
                    int[] e = store.supportedElements(this, f[i]);
                    if (e != null) {
                        arrayElements.put(key, e);
                    }
                }
            }
        } catch (PIMException e) {
            close();
            throw e;
        }
    }

    /** openCount <= 0: "List is closed.". */
    void checkOpen() throws PIMException {
        if (openCount <= 0) {
            throw new PIMException("List is closed.", PIMException.LIST_CLOSED);
        }
    }

    /** A write-only list cannot be read. */
    void checkReadable() {
        if (mode == PIM.WRITE_ONLY) {
            throw new SecurityException("List cannot be read");
        }
    }

    /** A read-only list cannot be written. */
    void checkWritable() {
        if (mode == PIM.READ_ONLY) {
            throw new SecurityException("List cannot be written");
        }
    }

    /** A null category is refused. */
    static void checkCategory(String category) {
        if (category == null) {
            throw new NullPointerException("Null category");
        }
    }

    /** Extended fields, and the standard and string-array fields of the type, are valid. */
    public static void checkFieldValid(int type, int field) {
        if (field >= PIMItem.EXTENDED_FIELD_MIN_VALUE) {
            return;
        }
        if (!isStandardField(type, field) && !isStringArrayField(type, field)) {
            throw new IllegalArgumentException("Field <" + field + "> is not valid");
        }
    }

    /** The field must be one the store reported. */
    void checkFieldSupported(int field) {
        if (!isSupportedField(field)) {
            throw new UnsupportedFieldException("Field <" + field + ">is not supported");
        }
    }

    /** Whether field is a standard field of the type. */
    static boolean isStandardField(int type, int field) {
        switch (type) {
            case PIM.CONTACT_LIST: return ContactListImpl.isStandard(field);
            case PIM.EVENT_LIST: return EventListImpl.isStandard(field);
            case PIM.TODO_LIST: return ToDoListImpl.isStandard(field);
            default: return false;
        }
    }

    /** Whether field is a string-array field of the type (contacts only have them). */
    static boolean isStringArrayField(int type, int field) {
        return type == PIM.CONTACT_LIST && (field == Contact.NAME || field == Contact.ADDR);
    }

    /** The data type of a field of a type, -1 when unknown. */
    public static int fieldDataType(int type, int field) {
        switch (type) {
            case PIM.CONTACT_LIST: return ContactListImpl.dataType(field);
            case PIM.EVENT_LIST: return EventListImpl.dataType(field);
            case PIM.TODO_LIST: return ToDoListImpl.dataType(field);
            default: return -1;
        }
    }

    /** The stored maximum of a valid field, 0 when unsupported. */
    public int rawMaxValues(int field) {
        checkFieldValid(type, field);
        for (int i = 0; i < fields.length; i++) {
            if (fields[i] == field) {
                return maxValues[i];
            }
        }
        return 0;
    }

    /** The list's name. */
    public String getName() {
        return name;
    }

    /** Ends one open; the last one closes the store's list and leaves the cache. */
    public synchronized void close() throws PIMException {
        checkOpen();
        openCount--;
        if (openCount == 0) {
            PimStore.current().close(this);
            Hashtable t = listCache[type - 1];
            removeCached(t, name + ":" + mode);
            if (isDefault) {
                removeCached(t, ":" + mode);
            }
        }
    }

    /** Removes the entry under key when it refers to this list. */
    private void removeCached(Hashtable t, String key) {
        synchronized (t) {
            WeakReference ref = (WeakReference) t.get(key);
            if (ref != null && (ref.get() == this || ref.get() == null)) {
                t.remove(key);
            }
        }
    }

    /** Every item. */
    public Enumeration items() throws PIMException {
        checkReadable();
        checkOpen();
        return new PimItemEnumeration(this);
    }

    /** The items that match a template item of a list of the same type. */
    public Enumeration items(PIMItem matchingItem) throws PIMException {
        checkReadable();
        checkOpen();
        if (matchingItem == null || matchingItem.getPIMList() == null) {
            throw new NullPointerException();
        }
        if (!(matchingItem.getPIMList() instanceof PimListImpl)
            || ((PimListImpl) matchingItem.getPIMList()).type != type) {
            throw new IllegalArgumentException();
        }
        return new PimItemEnumeration(this, (PIMItemImpl) matchingItem);
    }

    /** The items with a text value containing the text. */
    public Enumeration items(String matchingValue) throws PIMException {
        checkReadable();
        checkOpen();
        if (matchingValue == null) {
            throw new NullPointerException("Matching value is null");
        }
        return new PimItemEnumeration(this, matchingValue);
    }

    /** The items of a category (null: those without one). */
    public Enumeration itemsByCategory(String category) throws PIMException {
        checkReadable();
        checkOpen();
        return new PimItemEnumeration(this, category, true);
    }

    /** The list's categories. */
    public String[] getCategories() throws PIMException {
        checkOpen();
        return PIMImpl.decodeNameRecord(PimStore.current().listCategories(this));
    }

    /** Whether the category exists. */
    public boolean isCategory(String category) throws PIMException {
        checkOpen();
        checkCategory(category);
        String[] c = getCategories();
        for (int i = 0; i < c.length; i++) {
            if (category.equals(c[i])) {
                return true;
            }
        }
        return false;
    }

    /** Adds a category when the store keeps categories and has room. */
    public void addCategory(String category) throws PIMException {
        checkWritable();
        checkOpen();
        checkCategory(category);
        int max = maxCategories();
        if (max == 0) {
            throw new PIMException("Categories are not supported", PIMException.FEATURE_NOT_SUPPORTED);
        }
        String[] c = getCategories();
        for (int i = 0; i < c.length; i++) {
            if (category.equals(c[i])) {
                return;
            }
        }
        if (max > 0 && c.length >= max) {
            throw new PIMException("Maximum number of categories for this list is exceeded: " + max,
                PIMException.FEATURE_NOT_SUPPORTED);
        }
        PimStore.current().changeCategory(this, category, null);
    }

    /** Deletes a category; with deleteUnassignedItems also the items it was the only one of. */
    public void deleteCategory(String category, boolean deleteUnassignedItems) throws PIMException {
        checkWritable();
        checkOpen();
        checkCategory(category);
        if (maxCategories() == 0) {
            throw new PIMException("Categories are not supported", PIMException.FEATURE_NOT_SUPPORTED);
        }
        Vector doomed = new Vector(10);
        if (deleteUnassignedItems) {
            for (Enumeration e = new PimItemEnumeration(this); e.hasMoreElements();) {
                PIMItemImpl item = (PIMItemImpl) e.nextElement();
                String[] c = item.getCategories();
                if (c.length == 1 && category.equals(c[0])) {
                    doomed.addElement(item);
                }
            }
        }
        PimStore.current().changeCategory(this, category, category);
        for (int i = 0; i < doomed.size(); i++) {
            removeItem((PIMItemImpl) doomed.elementAt(i));
        }
    }

    /** Renames a category. */
    public void renameCategory(String currentCategory, String newCategory) throws PIMException {
        checkWritable();
        checkOpen();
        if (maxCategories() == 0) {
            throw new PIMException("Categories are not supported", PIMException.FEATURE_NOT_SUPPORTED);
        }
        if (currentCategory == null || newCategory == null) {
            throw new NullPointerException("Null category");
        }
        if (!isCategory(currentCategory)) {
            throw new PIMException("Current category does not exist", PIMException.GENERAL_ERROR);
        }
        if (currentCategory.equals(newCategory)) {
            return;
        }
        PimStore.current().changeCategory(this, currentCategory, newCategory);
    }

    /** The number of categories the store keeps. */
    public int maxCategories() {
        return PimStore.current().maxCategories();
    }

    /** Whether the store reported the field. */
    public boolean isSupportedField(int field) {
        for (int i = 0; i < fields.length; i++) {
            if (fields[i] == field) {
                return true;
            }
        }
        return false;
    }

    /** A copy of the supported fields. */
    public int[] getSupportedFields() {
        int[] r = new int[fields.length];
        System.arraycopy(fields, 0, r, 0, r.length);
        return r;
    }

    /** Whether the field's attributes hold the attribute. */
    public boolean isSupportedAttribute(int field, int attribute) {
        return holds((int[]) attributes.get(new Integer(field)), attribute);
    }

    /** The attributes of a supported field. */
    public int[] getSupportedAttributes(int field) {
        checkFieldValid(type, field);
        checkFieldSupported(field);
        int[] a = (int[]) attributes.get(new Integer(field));
        if (a == null) {
            return new int[0];
        }
        int[] r = new int[a.length];
        System.arraycopy(a, 0, r, 0, r.length);
        return r;
    }

    /** Whether the string-array field supports the element. */
    public boolean isSupportedArrayElement(int stringArrayField, int arrayElement) {
        return holds((int[]) arrayElements.get(new Integer(stringArrayField)), arrayElement);
    }

    /** The elements of a supported string-array field. */
    public int[] getSupportedArrayElements(int stringArrayField) {
        if (!isStringArrayField(type, stringArrayField)) {
            throw new IllegalArgumentException("StringArrayField is not valid");
        }
        checkFieldSupported(stringArrayField);
        int[] e = (int[]) arrayElements.get(new Integer(stringArrayField));
        if (e == null) {
            return new int[0];
        }
        int[] r = new int[e.length];
        System.arraycopy(e, 0, r, 0, r.length);
        return r;
    }

    /** The data type of a supported field. */
    public int getFieldDataType(int field) {
        checkFieldValid(type, field);
        checkFieldSupported(field);
        return fieldDataType(type, field);
    }

    /** The label of a supported field (null for extended fields). */
    public String getFieldLabel(int field) {
        checkFieldValid(type, field);
        checkFieldSupported(field);
        return (String) labels.get(new Integer(field));
    }

    /** The number of values a field may hold, -1 without limit, 0 when unsupported. */
    public int maxValues(int field) {
        int n = rawMaxValues(field);
        return n == Integer.MAX_VALUE ? -1 : n;
    }

    /** Removes an item through the removal of the list's kind. */
    abstract void removeItem(PIMItemImpl item) throws PIMException;

    /** Common removal: the item must have been committed to a list. */
    void removeCommitted(PIMItemImpl item) throws PIMException {
        checkWritable();
        checkOpen();
        if (item.list == null || item.uid == null) {
            throw new PIMException("Item does not belong to the list ", PIMException.FEATURE_NOT_SUPPORTED);
        }
        PimStore.current().removeItem(this, item);
        item.list = null;
        item.modified = false;
    }

    /** Whether a holds v. */
    static boolean holds(int[] a, int v) {
        if (a == null) {
            return false;
        }
        for (int i = 0; i < a.length; i++) {
            if (a[i] == v) {
                return true;
            }
        }
        return false;
    }
}
