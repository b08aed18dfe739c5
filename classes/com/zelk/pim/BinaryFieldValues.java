/*
 * Binary values of one field: copies of the caller's bytes.
 */
package com.zelk.pim;

final class BinaryFieldValues extends ReferenceFieldValues {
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
        addValue(attr, copy(value, offset, length));
    }

    void set(int index, int attr, byte[] value, int offset, int length) {
        setValue(index, attr, copy(value, offset, length));
    }

    byte[] get(int index) {
        return (byte[]) valueAt(index);
    }

    Object[] array() {
        return values;
    }

    Object[] newArray(int capacity) {
        return new byte[capacity][];
    }

    void setArray(Object[] grown) {
        values = (byte[][]) grown;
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
