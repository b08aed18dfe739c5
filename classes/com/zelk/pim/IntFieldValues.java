/*
 * int values of one field.
 */
package com.zelk.pim;

final class IntFieldValues extends PimFieldValues {
    int[] values;

    IntFieldValues(int field, int maxValues) {
        super(field, 3, maxValues);
        values = new int[attributes.length];
    }

    void add(int attr, int value) {
        int i = slotForAdd();
        values[i] = value;
        attributes[i] = attr;
        count++;
    }

    void set(int index, int attr, int value) {
        checkIndex(index);
        values[index] = value;
        attributes[index] = attr;
    }

    int get(int index) {
        checkIndex(index);
        return values[index];
    }

    void resize(int capacity) {
        int[] v = new int[capacity];
        System.arraycopy(values, 0, v, 0, count);
        values = v;
    }

    void shiftDown(int index, int tail) {
        System.arraycopy(values, index + 1, values, index, tail);
        values[count - 1] = 0;
    }

    /** Equal values at every position of the candidate's array, attributes a subset. */
    boolean matches(PimFieldValues template) {
        int[] t = ((IntFieldValues) template).values;
        for (int i = 0; i < values.length; i++) {
            int p = i < t.length ? t[i] : 0;
            if (values[i] != p || !positionalAttributes(template, i)) {
                return false;
            }
        }
        return true;
    }
}
