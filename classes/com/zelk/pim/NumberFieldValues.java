/*
 * Number values of one field: dates (milliseconds) and ints, both held as long.
 */
package com.zelk.pim;

final class NumberFieldValues extends PimFieldValues {
    long[] values;

    /** An empty store of a DATE (2) or INT (3) field. */
    NumberFieldValues(int field, int dataType, int maxValues) {
        super(field, dataType, maxValues);
        values = new long[attributes.length];
    }

    void add(int attr, long value) {
        int i = slotForAdd();
        values[i] = value;
        attributes[i] = attr;
        count++;
    }

    void set(int index, int attr, long value) {
        checkIndex(index);
        values[index] = value;
        attributes[index] = attr;
    }

    long get(int index) {
        checkIndex(index);
        return values[index];
    }

    void resize(int capacity) {
        long[] v = new long[capacity];
        System.arraycopy(values, 0, v, 0, count);
        values = v;
    }

    void shiftDown(int index, int tail) {
        System.arraycopy(values, index + 1, values, index, tail);
        values[count - 1] = 0;
    }

    /** Equal values at every position of the candidate's array, attributes a subset. */
    boolean matches(PimFieldValues template) {
        long[] t = ((NumberFieldValues) template).values;
        for (int i = 0; i < values.length; i++) {
            long p = i < t.length ? t[i] : 0;
            if (values[i] != p || !positionalAttributes(template, i)) {
                return false;
            }
        }
        return true;
    }
}
