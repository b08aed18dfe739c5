/*
 * Binary values of one field: copies of the caller's bytes.
 */
package com.zelk.pim;

final class BinaryFieldValues extends PimFieldValues {
    byte[][] values;

    BinaryFieldValues(int field, int maxValues) {
        super(field, 0, maxValues);
        values = new byte[attributes.length][];
    }

    /** A copy of value[offset .. offset+length-1]. */
    private static byte[] copy(byte[] value, int offset, int length) {
        if (value == null) {
            throw new NullPointerException("Value is null");
        }
        byte[] b = new byte[length];
        System.arraycopy(value, offset, b, 0, length);
        return b;
    }

    void add(int attr, byte[] value, int offset, int length) {
        byte[] b = copy(value, offset, length);
        int i = slotForAdd();
        values[i] = b;
        attributes[i] = attr;
        count++;
    }

    void set(int index, int attr, byte[] value, int offset, int length) {
        byte[] b = copy(value, offset, length);
        checkIndex(index);
        values[index] = b;
        attributes[index] = attr;
    }

    byte[] get(int index) {
        checkIndex(index);
        return values[index];
    }

    void resize(int capacity) {
        byte[][] v = new byte[capacity][];
        System.arraycopy(values, 0, v, 0, count);
        values = v;
    }

    void shiftDown(int index, int tail) {
        System.arraycopy(values, index + 1, values, index, tail);
        values[count - 1] = null;
    }

    boolean matches(PimFieldValues template) {
        byte[][] t = ((BinaryFieldValues) template).values;
        for (int i = 0; i < values.length; i++) {
            byte[] c = values[i];
            byte[] p = i < t.length ? t[i] : null;
            if (c != null) {
                if (p == null || p.length < c.length) {
                    return false;
                }
                for (int k = 0; k < c.length; k++) {
                    if (c[k] != p[k]) {
                        return false;
                    }
                }
            } else if (p != null) {
                return false;
            }
            if (!positionalAttributes(template, i)) {
                return false;
            }
        }
        return true;
    }
}
