/*
 * boolean values of one field.
 */
package com.zelk.pim;

final class BooleanFieldValues extends PimFieldValues {
    boolean[] values;

    BooleanFieldValues(int field, int maxValues) {
        super(field, 1, maxValues);
        values = new boolean[attributes.length];
    }

    void add(int attr, boolean value) {
        int i = slotForAdd();
        values[i] = value;
        attributes[i] = attr;
        count++;
    }

    void set(int index, int attr, boolean value) {
        checkIndex(index);
        values[index] = value;
        attributes[index] = attr;
    }

    boolean get(int index) {
        checkIndex(index);
        return values[index];
    }

    void resize(int capacity) {
        boolean[] v = new boolean[capacity];
        System.arraycopy(values, 0, v, 0, count);
        values = v;
    }

    void shiftDown(int index, int tail) {
        System.arraycopy(values, index + 1, values, index, tail);
        values[count - 1] = false;
    }

    /** Equal values at every position of the candidate's array, attributes a subset. */
    boolean matches(PimFieldValues template) {
        boolean[] t = ((BooleanFieldValues) template).values;
        for (int i = 0; i < values.length; i++) {
            boolean p = i < t.length ? t[i] : false;
            if (values[i] != p || !positionalAttributes(template, i)) {
                return false;
            }
        }
        return true;
    }
}
