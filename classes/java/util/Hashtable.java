/*
 * A map from keys to values in a power-of-two bucket array; the bucket of a hash is the top
 * bits of its product with 0x6AC593A3. Every public method except the constructors, size and
 * isEmpty locks the table.
 */
package java.util;

public class Hashtable {
    private HashtableEntry[] table;
    private int count;
    private int threshold;
    private int shift;

    /** An empty table for about initialCapacity entries. */
    public Hashtable(int initialCapacity) {
        if (initialCapacity < 0) {
            throw new IllegalArgumentException();
        }
        int length = 2;
        int log = 1;
        while (length < initialCapacity) {
            length <<= 1;
            log++;
        }
        table = new HashtableEntry[length];
        threshold = (3 * initialCapacity) >> 2;
        shift = 32 - log;
    }

    /** An empty table of 16 buckets. */
    public Hashtable() {
        this(16);
    }

    /** The bucket of hash h. */
    private int bucket(int h) {
        return (h * 0x6ac593a3) >>> shift;
    }

    /** The number of entries. */
    public int size() {
        return count;
    }

    /** Whether there is no entry. */
    public boolean isEmpty() {
        return count == 0;
    }

    /** The keys, walking the buckets from the last down. */
    public synchronized Enumeration keys() {
        return new HashtableEnumeration(table, true);
    }

    /** The values, walking the buckets from the last down. */
    public synchronized Enumeration elements() {
        return new HashtableEnumeration(table, false);
    }

    /** Whether some entry's value equals value. */
    public synchronized boolean contains(Object value) {
        if (value == null) {
            throw new NullPointerException();
        }
        HashtableEntry[] tab = table;
        for (int i = tab.length - 1; i >= 0; i--) {
            for (HashtableEntry e = tab[i]; e != null; e = e.next) {
                if (e.value.equals(value)) {
                    return true;
                }
            }
        }
        return false;
    }

    /** The entry of key, or null. */
    private HashtableEntry find(Object key) {
        int h = key.hashCode();
        for (HashtableEntry e = table[bucket(h)]; e != null; e = e.next) {
            if (e.hash == h && e.key.equals(key)) {
                return e;
            }
        }
        return null;
    }

    /** Whether key has an entry. */
    public synchronized boolean containsKey(Object key) {
        if (key == null) {
            throw new NullPointerException();
        }
        return find(key) != null;
    }

    /** The value of key, or null. */
    public synchronized Object get(Object key) {
        if (key == null) {
            throw new NullPointerException();
        }
        HashtableEntry e = find(key);
        return e == null ? null : e.value;
    }

    /** Doubles the bucket array and relinks every entry by its stored hash. */
    protected void rehash() {
        HashtableEntry[] old = table;
        HashtableEntry[] grown = new HashtableEntry[old.length * 2];
        table = grown;
        threshold = (3 * grown.length) >> 2;
        shift--;
        for (int i = old.length - 1; i >= 0; i--) {
            HashtableEntry e = old[i];
            while (e != null) {
                HashtableEntry next = e.next;
                int b = bucket(e.hash);
                e.next = grown[b];
                grown[b] = e;
                e = next;
            }
        }
    }

    /** Maps key to value; the previous value, or null. */
    public synchronized Object put(Object key, Object value) {
        if (key == null || value == null) {
            throw new NullPointerException();
        }
        HashtableEntry e = find(key);
        if (e != null) {
            Object old = e.value;
            e.value = value;
            return old;
        }
        if (count >= threshold) {
            // Grown in place rather than through put again: entering the lock a second time
            // would turn it into a lasting inflated monitor, slowing every later call.
            rehash();
        }
        int h = key.hashCode();
        int b = bucket(h);
        HashtableEntry n = new HashtableEntry();
        n.hash = h;
        n.key = key;
        n.value = value;
        n.next = table[b];
        table[b] = n;
        count++;
        return null;
    }

    /** Removes the entry of key; its value, or null. */
    public synchronized Object remove(Object key) {
        if (key == null) {
            throw new NullPointerException();
        }
        int h = key.hashCode();
        int b = bucket(h);
        HashtableEntry prev = null;
        for (HashtableEntry e = table[b]; e != null; prev = e, e = e.next) {
            if (e.hash == h && e.key.equals(key)) {
                if (prev == null) {
                    table[b] = e.next;
                } else {
                    prev.next = e.next;
                }
                count--;
                return e.value;
            }
        }
        return null;
    }

    /** Removes every entry. */
    public synchronized void clear() {
        HashtableEntry[] tab = table;
        for (int i = tab.length - 1; i >= 0; i--) {
            tab[i] = null;
        }
        count = 0;
    }

    /** "{" key=value pairs separated by ", " "}", buckets from index 0 up. */
    public synchronized String toString() {
        StringBuffer sb = new StringBuffer();
        sb.append('{');
        boolean first = true;
        HashtableEntry[] tab = table;
        for (int i = 0; i < tab.length; i++) {
            for (HashtableEntry e = tab[i]; e != null; e = e.next) {
                if (!first) {
                    sb.append(", ");
                }
                first = false;
                sb.append(String.valueOf(e.key)).append('=').append(String.valueOf(e.value));
            }
        }
        sb.append('}');
        return sb.toString();
    }
}

/** One key/value pair with the key's hash and the next entry of its bucket. */
final class HashtableEntry {
    int hash;
    Object key;
    Object value;
    HashtableEntry next;
}

/** Walks the keys or values of a bucket array from the last bucket down, each chain from its head. */
final class HashtableEnumeration implements Enumeration {
    private final boolean keys;
    private int index;
    private final HashtableEntry[] table;
    private HashtableEntry entry;

    HashtableEnumeration(HashtableEntry[] table, boolean keys) {
        this.keys = keys;
        this.table = table;
        this.index = table.length;
    }

    /** Whether another entry follows (moves entry to it). */
    public boolean hasMoreElements() {
        while (entry == null && index > 0) {
            entry = table[--index];
        }
        return entry != null;
    }

    /** The next key or value. */
    public Object nextElement() {
        if (!hasMoreElements()) {
            throw new NoSuchElementException();
        }
        HashtableEntry e = entry;
        entry = e.next;
        return keys ? e.key : e.value;
    }
}
