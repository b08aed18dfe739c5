/*
 * A growable array of objects. Growth adds capacityIncrement when it is positive, else
 * doubles; every mutating or indexed method locks the Vector.
 */
package java.util;

public class Vector {
    /** The elements; its length is the capacity. */
    protected Object[] elementData;
    /** The number of elements in use. */
    protected int elementCount;
    /** The growth step; 0 or less means doubling. */
    protected int capacityIncrement;

    /** An empty Vector of the given capacity and growth step. */
    public Vector(int initialCapacity, int capacityIncrement) {
        if (initialCapacity < 0) {
            throw new IllegalArgumentException();
        }
        elementData = new Object[initialCapacity];
        this.capacityIncrement = capacityIncrement;
    }

    /** An empty Vector of the given capacity that doubles when it grows. */
    public Vector(int initialCapacity) {
        this(initialCapacity, 0);
    }

    /** An empty Vector of capacity 10 that doubles when it grows. */
    public Vector() {
        this(10, 0);
    }

    /** Copies the elements into anArray, from the last down to the first. */
    public synchronized void copyInto(Object[] anArray) {
        for (int i = elementCount - 1; i >= 0; i--) {
            anArray[i] = elementData[i];
        }
    }

    /** Cuts the array to the number of elements. */
    public synchronized void trimToSize() {
        if (elementCount < elementData.length) {
            Object[] cut = new Object[elementCount];
            System.arraycopy(elementData, 0, cut, 0, elementCount);
            elementData = cut;
        }
    }

    /** Grows the array when minCapacity exceeds it. */
    public synchronized void ensureCapacity(int minCapacity) {
        if (minCapacity > elementData.length) {
            ensureCapacityHelper(minCapacity);
        }
    }

    /** Grows by the increment (or doubles), at least to minCapacity. */
    private void ensureCapacityHelper(int minCapacity) {
        int old = elementData.length;
        int capacity = capacityIncrement > 0 ? old + capacityIncrement : old * 2;
        if (capacity < minCapacity) {
            capacity = minCapacity;
        }
        Object[] grown = new Object[capacity];
        System.arraycopy(elementData, 0, grown, 0, elementCount);
        elementData = grown;
    }

    /** Sets the number of elements; new slots hold null, dropped slots are cleared. */
    public synchronized void setSize(int newSize) {
        if (newSize > elementData.length) {
            ensureCapacityHelper(newSize);
        } else {
            for (int i = newSize; i < elementCount; i++) {
                elementData[i] = null;
            }
        }
        elementCount = newSize;
    }

    /** The length of the array. */
    public int capacity() {
        return elementData.length;
    }

    /** The number of elements. */
    public int size() {
        return elementCount;
    }

    /** Whether there is no element. */
    public boolean isEmpty() {
        return elementCount == 0;
    }

    /** An enumeration that reads the Vector live. */
    public Enumeration elements() {
        return new VectorEnumeration(this);
    }

    /** Whether an element equals elem. */
    public boolean contains(Object elem) {
        return indexOf(elem, 0) >= 0;
    }

    /** The first index of elem, or -1. */
    public int indexOf(Object elem) {
        return indexOf(elem, 0);
    }

    /** The first index of elem at or after index (identity for null, else elem.equals), or -1. */
    public synchronized int indexOf(Object elem, int index) {
        Object[] data = elementData;
        int n = elementCount;
        if (elem == null) {
            for (int i = index; i < n; i++) {
                if (data[i] == null) {
                    return i;
                }
            }
        } else {
            for (int i = index; i < n; i++) {
                if (elem.equals(data[i])) {
                    return i;
                }
            }
        }
        return -1;
    }

    /** The last index of elem, or -1. */
    public int lastIndexOf(Object elem) {
        return lastIndexOf(elem, elementCount - 1);
    }

    /** The last index of elem at or before index, or -1. */
    public synchronized int lastIndexOf(Object elem, int index) {
        if (index >= elementCount) {
            throw new IndexOutOfBoundsException();
        }
        Object[] data = elementData;
        for (int i = index; i >= 0; i--) {
            if (elem == null ? data[i] == null : elem.equals(data[i])) {
                return i;
            }
        }
        return -1;
    }

    /** The element at index. */
    public synchronized Object elementAt(int index) {
        if (index >= elementCount) {
            index = -1;
        }
        return elementData[index];
    }

    /** The first element; NoSuchElementException when empty. */
    public synchronized Object firstElement() {
        if (elementCount == 0) {
            throw new NoSuchElementException();
        }
        return elementData[0];
    }

    /** The last element; NoSuchElementException when empty. */
    public synchronized Object lastElement() {
        if (elementCount == 0) {
            throw new NoSuchElementException();
        }
        return elementData[elementCount - 1];
    }

    /** Replaces the element at index. */
    public synchronized void setElementAt(Object obj, int index) {
        if (index >= elementCount) {
            index = -1;
        }
        elementData[index] = obj;
    }

    /** Removes the element at index; the tail moves down. */
    public synchronized void removeElementAt(int index) {
        if (index < 0 || index >= elementCount) {
            throw new ArrayIndexOutOfBoundsException();
        }
        int tail = elementCount - index - 1;
        if (tail > 0) {
            System.arraycopy(elementData, index + 1, elementData, index, tail);
        }
        elementCount--;
        elementData[elementCount] = null;
    }

    /** Inserts obj at index; the tail moves up. */
    public synchronized void insertElementAt(Object obj, int index) {
        if (index > elementCount) {
            throw new ArrayIndexOutOfBoundsException();
        }
        if (elementCount + 1 > elementData.length) {
            ensureCapacityHelper(elementCount + 1);
        }
        System.arraycopy(elementData, index, elementData, index + 1, elementCount - index);
        elementData[index] = obj;
        elementCount++;
    }

    /** Appends obj. */
    public synchronized void addElement(Object obj) {
        if (elementCount + 1 > elementData.length) {
            ensureCapacityHelper(elementCount + 1);
        }
        elementData[elementCount++] = obj;
    }

    /** Removes the first element equal to obj; whether one was found. */
    public synchronized boolean removeElement(Object obj) {
        int i = indexOf(obj, 0);
        if (i >= 0) {
            removeElementAt(i);
            return true;
        }
        return false;
    }

    /** Removes every element. */
    public synchronized void removeAllElements() {
        int n = elementCount;
        elementCount = 0;
        for (int i = n - 1; i >= 0; i--) {
            elementData[i] = null;
        }
    }

    /** "[" the elements separated by ", " "]". */
    public synchronized String toString() {
        StringBuffer sb = new StringBuffer();
        sb.append('[');
        for (int i = 0; i < elementCount; i++) {
            if (i > 0) {
                sb.append(", ");
            }
            sb.append(String.valueOf(elementData[i]));
        }
        sb.append(']');
        return sb.toString();
    }
}

/** The enumeration of a Vector: reads the count and the array live, without locking. */
final class VectorEnumeration implements Enumeration {
    private final Vector vector;
    private int index;

    VectorEnumeration(Vector vector) {
        this.vector = vector;
    }

    /** Whether index is below the Vector's count. */
    public boolean hasMoreElements() {
        return index < vector.elementCount;
    }

    /** The element at index, then index advances. */
    public Object nextElement() {
        if (index >= vector.elementCount) {
            throw new NoSuchElementException();
        }
        return vector.elementData[index++];
    }
}
