/*
 * The device's store: the contacts, calendar and tasks kept on disk by the native PIM layer.
 * Opening a list is the one call that may wait (behind another opener of the same list name
 * and mode), so it runs in the blocking-call loop and reports failure by a null result; the
 * other natives complete at once and throw PIMException themselves.
 */
package com.zelk.pim;

import com.zelk.system.AsynchNative;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.RepeatRule;

public class DevicePimStore extends PimStore {
    public int openStore() {
        return openStore0();
    }

    public void closeStore() {
        closeStore0();
    }

    public byte[] listNames(int type) throws PIMException {
        return listNames0(type);
    }

    public String open(PimListImpl list, String name, int mode, int type) throws PIMException {
        String storeName = null;
        while (AsynchNative.asynchNativeStep()) {
            storeName = open0(list);
        }
        if (storeName == null) {
            throw new PIMException();
        }
        return storeName;
    }

    public void close(PimListImpl list) {
        close0(list);
    }

    public void finalizeList(PimListImpl list) {
        finalize0(list);
    }

    public int[] supportedFields(PimListImpl list) {
        return supportedFields0(list);
    }

    public int fieldValueCount(PimListImpl list, int field) {
        return fieldValueCount0(list, field);
    }

    public int[] supportedAttributes(PimListImpl list, int field) {
        return supportedAttributes0(list, field);
    }

    public int[] supportedElements(PimListImpl list, int field) {
        return supportedElements0(list, field);
    }

    public int[] supportedRepeatRuleFields(PimListImpl list, int frequency) {
        return supportedRepeatRuleFields0(list, frequency);
    }

    public byte[] listCategories(PimListImpl list) {
        return listCategories0(list);
    }

    public byte[] itemCategories(PIMItemImpl item) {
        return itemCategories0(item);
    }

    public int maxCategories() {
        return listMaxCategories0(null);
    }

    /** newName null adds the category, equal to it deletes it, else renames it. */
    public void changeCategory(PimListImpl list, String category, String newName) throws PIMException {
        if (newName == null) {
            addCategory0(list, category);
        } else if (newName.equals(category)) {
            deleteCategory0(list, category);
        } else {
            renameCategory0(list, category, newName);
        }
    }

    public void removeItem(PimListImpl list, PIMItemImpl item) throws PIMException {
        switch (list.getType()) {
            case PIM.CONTACT_LIST:
                removeContact0(list, item);
                break;
            case PIM.EVENT_LIST:
                removeEvent0(list, item);
                break;
            default:
                removeToDo0(list, item);
                break;
        }
    }

    public byte[] nextRecord(PimListImpl list, PIMItemImpl previous) {
        return nextRecord0(previous, list);
    }

    public String commit(PIMItemImpl item) throws PIMException {
        RepeatRule rule = item instanceof EventImpl ? ((EventImpl) item).repeat : null;
        String id = commit0(item, rule);
        item.revision = -1;
        return id;
    }

    /** 0, or -128 when the store cannot be reached. */
    private static native int openStore0();

    /** Ends a PIM object's connection. */
    private static native void closeStore0();

    /** The list-name record of a type. */
    private static native byte[] listNames0(int type) throws PIMException;

    /** The store's name of the opened list; null when it failed or the caller waits. */
    private static native String open0(PimListImpl list);

    /** Closes the list's native side; 0. */
    private static native int close0(PimListImpl list);

    /** Closes the native side of a list no longer reachable. */
    private static native void finalize0(PimListImpl list);

    private static native int[] supportedFields0(PimListImpl list);

    private static native int fieldValueCount0(PimListImpl list, int field);

    private static native int[] supportedAttributes0(PimListImpl list, int field);

    private static native int[] supportedElements0(PimListImpl list, int field);

    private static native int[] supportedRepeatRuleFields0(PimListImpl list, int frequency);

    private static native byte[] listCategories0(PimListImpl list);

    private static native byte[] itemCategories0(PIMItemImpl item);

    private static native int listMaxCategories0(PimListImpl list);

    private static native void addCategory0(PimListImpl list, String category) throws PIMException;

    private static native void deleteCategory0(PimListImpl list, String category) throws PIMException;

    private static native void renameCategory0(PimListImpl list, String from, String to) throws PIMException;

    private static native int removeContact0(PimListImpl list, PIMItemImpl item) throws PIMException;

    private static native int removeEvent0(PimListImpl list, PIMItemImpl item) throws PIMException;

    private static native int removeToDo0(PimListImpl list, PIMItemImpl item) throws PIMException;

    /** The record of the item after previous (the first for null), or null at the end. */
    private static native byte[] nextRecord0(PIMItemImpl previous, PimListImpl list);

    /** Writes an item (and an event's rule) and returns its identifier. */
    private static native String commit0(PIMItemImpl item, RepeatRule rule) throws PIMException;
}
