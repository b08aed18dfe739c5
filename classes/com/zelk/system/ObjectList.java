/*
 * A growable, unsynchronized list of objects that is its own enumeration (one cursor per list),
 * and can serve as a table of reusable slots (addToFreeSlot after setElementAt of null).
 */
package com.zelk.system;

import java.util.Enumeration;
import java.util.NoSuchElementException;

public final class ObjectList implements Enumeration {
    private int capacityIncrement;
    private int count;
    private Object[] elements;
    private int cursor;

    /** An empty list of the given capacity (1 when not positive) and growth step (0 or less doubles). */
    public ObjectList(int initialCapacity, int capacityIncrement) {
        elements = new Object[initialCapacity > 0 ? initialCapacity : 1];
        this.capacityIncrement = capacityIncrement;
    }

    /** A full list over the array itself. */
    public ObjectList(Object[] array) {
        elements = array;
        count = array.length;
    }

    /** Grows to at least min: by whole increments, or by doubling. */
    public void ensureCapacity(int min) {
        int old = elements.length;
        if (min <= old) {
            return;
        }
        int capacity;
        if (capacityIncrement > 0) {
            capacity = old + capacityIncrement * ((min - old - 1) / capacityIncrement + 1);
        } else {
            capacity = old > 0 ? old : 1;
            while (capacity < min) {
                capacity *= 2;
            }
        }
        resize(capacity);
    }

    /** Grows by one step when full. */
    private void growWhenFull() {
        if (count == elements.length) {
            int old = elements.length;
            resize(capacityIncrement > 0 ? old + capacityIncrement : (old > 0 ? old * 2 : 1));
        }
    }

    /** Replaces the array by one of capacity, the elements copied last first. */
    private void resize(int capacity) {
        Object[] grown = new Object[capacity];
        for (int i = count - 1; i >= 0; i--) {
            grown[i] = elements[i];
        }
        elements = grown;
    }

    /** Appends obj; returns the new count. */
    public int addElement(Object obj) {
        growWhenFull();
        elements[count++] = obj;
        return count;
    }

    /** Inserts obj at index; the cursor keeps its element. */
    public void insertElementAt(Object obj, int index) {
        if (index < 0 || index > count) {
            throw new ArrayIndexOutOfBoundsException();
        }
        growWhenFull();
        System.arraycopy(elements, index, elements, index + 1, count - index);
        elements[index] = obj;
        count++;
        if (index < cursor) {
            cursor++;
        }
    }

    /** Removes the element at index; the cursor keeps its element. */
    public void removeElementAt(int index) {
        if (index < 0 || index >= count) {
            throw new ArrayIndexOutOfBoundsException();
        }
        count--;
        System.arraycopy(elements, index + 1, elements, index, count - index);
        elements[count] = null;
        if (index < cursor) {
            cursor--;
        }
    }

    /** Removes the first element identical to obj; whether one was found. */
    public boolean removeElement(Object obj) {
        int i = indexOfSame(obj, 0);
        if (i < 0) {
            return false;
        }
        removeElementAt(i);
        return true;
    }

    /** Removes every element (the cursor stays). */
    public void removeAllElements() {
        int n = count;
        count = 0;
        for (int i = 0; i < n; i++) {
            elements[i] = null;
        }
    }

    /** Stores obj in the first null slot of the whole array (or appends); returns its index. */
    public int addToFreeSlot(Object obj) {
        Object[] e = elements;
        for (int i = 0; i < e.length; i++) {
            if (e[i] == null) {
                e[i] = obj;
                if (i >= count) {
                    count = i + 1;
                }
                return i;
            }
        }
        growWhenFull();
        elements[count] = obj;
        return count++;
    }

    /** The element at index. */
    public Object elementAt(int index) {
        if (index < 0 || index >= count) {
            throw new ArrayIndexOutOfBoundsException();
        }
        return elements[index];
    }

    /** The first element; NoSuchElementException when empty. */
    public Object firstElement() {
        if (count == 0) {
            throw new NoSuchElementException();
        }
        return elements[0];
    }

    /** Replaces the element at index. */
    public void setElementAt(Object obj, int index) {
        if (index >= count) {
            throw new ArrayIndexOutOfBoundsException();
        }
        elements[index] = obj;
    }

    /** The first index at or after start of an element equal to obj (identity for null), or -1. */
    public int indexOf(Object obj, int start) {
        if (obj == null) {
            return indexOfSame(null, start);
        }
        for (int i = start < 0 ? 0 : start; i < count; i++) {
            if (obj.equals(elements[i])) {
                return i;
            }
        }
        return -1;
    }

    /** The first index at or after start of obj itself, or -1. */
    public int indexOfSame(Object obj, int start) {
        for (int i = start < 0 ? 0 : start; i < count; i++) {
            if (elements[i] == obj) {
                return i;
            }
        }
        return -1;
    }

    /** Whether an element equals obj. */
    public boolean contains(Object obj) {
        return indexOf(obj, 0) != -1;
    }

    /** Whether the list is empty. */
    public boolean isEmpty() {
        return count == 0;
    }

    /** The number of elements. */
    public int size() {
        return count;
    }

    /** Copies the elements into array, last first. */
    public void copyInto(Object[] array) {
        if (array.length < count) {
            throw new ArrayIndexOutOfBoundsException();
        }
        for (int i = count - 1; i >= 0; i--) {
            array[i] = elements[i];
        }
    }

    /** Copies this list into target (a new list when null); returns the copy. */
    public ObjectList copyTo(ObjectList target) {
        if (target == null) {
            target = new ObjectList(elements.length, capacityIncrement);
        } else {
            target.ensureCapacity(count);
        }
        target.capacityIncrement = capacityIncrement;
        target.count = count;
        System.arraycopy(elements, 0, target.elements, 0, count);
        return target;
    }

    /** Whether the cursor is below the count. */
    public boolean hasMoreElements() {
        return cursor < count;
    }

    /** The element at the cursor, which then advances. */
    public Object nextElement() {
        if (cursor < 0 || cursor >= count) {
            throw new NoSuchElementException();
        }
        return elements[cursor++];
    }

    /** "[ " the elements separated by ", " " ]". */
    public String toString() {
        StringBuffer sb = new StringBuffer("[ ");
        for (int i = 0; i < count; i++) {
            if (i > 0) {
                sb.append(", ");
            }
            sb.append(String.valueOf(elements[i]));
        }
        return sb.append(" ]").toString();
    }
}
