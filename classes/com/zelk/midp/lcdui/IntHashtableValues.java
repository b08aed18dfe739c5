/*
 * The values of an IntHashtable in the order of its keys(): buckets from the last down, each
 * from its head.
 */
package com.zelk.midp.lcdui;

import java.util.Enumeration;
import java.util.NoSuchElementException;

final class IntHashtableValues implements Enumeration {
    int index;
    IntHashEntry[] table;
    IntHashEntry entry;

    IntHashtableValues(IntHashEntry[] table) {
        this.table = table;
        index = table.length;
    }

    public boolean hasMoreElements() {
        while (entry == null && index > 0) {
            entry = table[--index];
        }
        return entry != null;
    }

    public Object nextElement() {
        if (!hasMoreElements()) {
            throw new NoSuchElementException();
        }
        IntHashEntry e = entry;
        entry = e.next;
        return e.value;
    }
}
