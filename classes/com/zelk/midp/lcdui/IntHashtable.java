/*
 * A hash table from int keys to objects without boxing the keys: the bucket of a key is the
 * top bits of key * 0x6AC593A3. Entries are only added and cleared all at once.
 */
package com.zelk.midp.lcdui;

import java.util.Enumeration;

public final class IntHashtable {
    IntHashEntry[] table;
    int count;
    int threshold;
    int shift;

    /** A table for capacity keys (rehashed when count reaches three quarters of it). */
    public IntHashtable(int capacity) {
        if (capacity < 0) {
            throw new IllegalArgumentException();
        }
        threshold = (3 * capacity) >> 2;
        if (capacity > 0) {
            capacity--;
        }
        int b = 1;
        while ((capacity >>> b) != 0) {
            b++;
        }
        shift = 32 - b;
        table = new IntHashEntry[1 << b];
    }

    /** The bucket index of key. */
    private int bucket(int key) {
        return (key * 0x6AC593A3) >>> shift;
    }

    /** Maps key to value (not null); returns the value it replaced, or null. */
    public Object put(int key, Object value) {
        if (value == null) {
            throw new NullPointerException();
        }
        while (true) {
            for (IntHashEntry e = table[bucket(key)]; e != null; e = e.next) {
                if (e.key == key) {
                    Object old = e.value;
                    e.value = value;
                    return old;
                }
            }
            if (count >= threshold) {
                rehash();
                continue;
            }
            IntHashEntry e = new IntHashEntry();
            int b = bucket(key);
            e.key = key;
            e.value = value;
            e.next = table[b];
            table[b] = e;
            count++;
            return null;
        }
    }

    /** The value of key, or null. */
    public Object get(int key) {
        for (IntHashEntry e = table[bucket(key)]; e != null; e = e.next) {
            if (e.key == key) {
                return e.value;
            }
        }
        return null;
    }

    /** Every key, buckets from the last to the first, each from its head. */
    public int[] keys() {
        int[] out = new int[count];
        int n = 0;
        for (int i = table.length - 1; i >= 0; i--) {
            for (IntHashEntry e = table[i]; e != null; e = e.next) {
                out[n++] = e.key;
            }
        }
        return out;
    }

    /** The values in the order of keys(). */
    public Enumeration elements() {
        return new IntHashtableValues(table);
    }

    /** The number of entries. */
    public int size() {
        return count;
    }

    /** The number of buckets. */
    public int capacity() {
        return table.length;
    }

    /** Empties every bucket, from the last to the first. */
    public void clear() {
        for (int i = table.length - 1; i >= 0; i--) {
            table[i] = null;
        }
        count = 0;
    }

    public String toString() {
        StringBuffer b = new StringBuffer("{");
        boolean first = true;
        for (int i = table.length - 1; i >= 0; i--) {
            for (IntHashEntry e = table[i]; e != null; e = e.next) {
                if (!first) {
                    b.append(", ");
                }
                first = false;
                b.append(e.key).append('=').append(e.value);
            }
        }
        return b.append('}').toString();
    }

    /** Twice the buckets; entries keep their objects and go to the heads of their new buckets. */
    private void rehash() {
        IntHashEntry[] old = table;
        table = new IntHashEntry[old.length * 2];
        threshold = (3 * table.length) >> 2;
        shift--;
        for (int i = old.length - 1; i >= 0; i--) {
            IntHashEntry e = old[i];
            while (e != null) {
                IntHashEntry following = e.next;
                int b = bucket(e.key);
                e.next = table[b];
                table[b] = e;
                e = following;
            }
        }
    }
}
