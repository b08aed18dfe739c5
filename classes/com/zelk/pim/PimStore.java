/*
 * The store behind the PIM lists: opening and closing lists, their field definitions, item
 * records, commits and removals. The lists call it where the device reaches its contacts,
 * calendar and tasks. This base class is the device without a reachable store: every list
 * operation fails as a store failure would. A store is installed with install.
 */
package com.zelk.pim;

import javax.microedition.pim.PIMException;

public class PimStore {
    /** Made on first use: PIM's static initialiser may run before this class's. */
    private static PimStore current;

    /** The installed store. */
    public static synchronized PimStore current() {
        if (current == null) {
            current = new DevicePimStore();
        }
        return current;
    }

    /** Installs the store that later calls reach; returns the previous one. */
    public static synchronized PimStore install(PimStore store) {
        PimStore old = current;
        current = store;
        return old;
    }

    /** Opens a connection for a PIMImpl: 0, or -128 when the store cannot be reached. */
    public int openStore() {
        // Without a store there is no connection to fail: the lists fail when they open.
        return 0;
    }

    /** Ends a PIMImpl's connection. */
    public void closeStore() {
    }

    /** The name record of the lists of a type. */
    public byte[] listNames(int type) throws PIMException {
        throw new PIMException();
    }

    /** Opens the store's list for a list object and returns the store's name of the list. */
    public String open(PimListImpl list, String name, int mode, int type) throws PIMException {
        throw new PIMException();
    }

    /** Closes the store's list of a list object. */
    public void close(PimListImpl list) {
    }

    /** Closes the store's list of a list object that is no longer reachable. */
    public void finalizeList(PimListImpl list) {
    }

    /** The supported field ids, or null. */
    public int[] supportedFields(PimListImpl list) {
        return null;
    }

    /** The number of values a field may hold, -1 for no limit; 0 on failure. */
    public int fieldValueCount(PimListImpl list, int field) {
        return 0;
    }

    /** The attribute bits of a field, or null. */
    public int[] supportedAttributes(PimListImpl list, int field) {
        return null;
    }

    /** The element indexes of a string-array field, or null. */
    public int[] supportedElements(PimListImpl list, int field) {
        return null;
    }

    /** The repeat rule fields of a frequency, or null. */
    public int[] supportedRepeatRuleFields(PimListImpl list, int frequency) {
        return null;
    }

    /** The name record of a list's categories. */
    public byte[] listCategories(PimListImpl list) {
        return new byte[0];
    }

    /** The name record of an item's categories. */
    public byte[] itemCategories(PIMItemImpl item) {
        return new byte[0];
    }

    /** The number of categories the store keeps. */
    public int maxCategories() {
        return 0;
    }

    /** Category changes: the store keeps no categories. */
    public void changeCategory(PimListImpl list, String category, String newName) throws PIMException {
        throw new PIMException();
    }

    /** Removes a committed item from the store. */
    public void removeItem(PimListImpl list, PIMItemImpl item) throws PIMException {
        throw new PIMException();
    }

    /** The record of the item after previous (the first for null), or null at the end. */
    public byte[] nextRecord(PimListImpl list, PIMItemImpl previous) {
        return null;
    }

    /** Writes an item and returns its identifier; sets the item's revision to -1. */
    public String commit(PIMItemImpl item) throws PIMException {
        throw new PIMException();
    }
}
