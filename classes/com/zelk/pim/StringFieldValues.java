/*
 * String values of one field.
 */
package com.zelk.pim;

final class StringFieldValues extends PimFieldValues {
    String[] values;

    StringFieldValues(int field, int maxValues) {
        super(field, 4, maxValues);
        values = new String[attributes.length];
    }

    void add(int attr, String value) {
        int i = slotForAdd();
        values[i] = value;
        attributes[i] = attr;
        count++;
    }

    void set(int index, int attr, String value) {
        checkIndex(index);
        values[index] = value;
        attributes[index] = attr;
    }

    String get(int index) {
        checkIndex(index);
        return values[index];
    }

    void resize(int capacity) {
        String[] v = new String[capacity];
        System.arraycopy(values, 0, v, 0, count);
        values = v;
    }

    void shiftDown(int index, int tail) {
        System.arraycopy(values, index + 1, values, index, tail);
        values[count - 1] = null;
    }

    /** Every non-empty template value is contained in some value with at least its attributes. */
    boolean matches(PimFieldValues template) {
        StringFieldValues t = (StringFieldValues) template;
        for (int i = 0; i < t.count; i++) {
            String p = t.values[i];
            if (p == null || p.length() == 0) {
                continue;
            }
            boolean found = false;
            for (int k = 0; k < count && !found; k++) {
                found = values[k] != null && containsIgnoreCase(values[k], p)
                    && subsetOf(t.attributes[i], attributes[k]);
            }
            if (!found) {
                return false;
            }
        }
        return true;
    }
}
