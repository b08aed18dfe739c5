/*
 * String values of one field.
 */
package com.zelk.pim;

final class StringFieldValues extends ReferenceFieldValues {
    String[] values;

    StringFieldValues(int field, int maxValues) {
        super(field, 4, maxValues);
        values = new String[attributes.length];
    }

    void add(int attr, String value) {
        addValue(attr, value);
    }

    void set(int index, int attr, String value) {
        setValue(index, attr, value);
    }

    String get(int index) {
        return (String) valueAt(index);
    }

    Object[] array() {
        return values;
    }

    Object[] newArray(int capacity) {
        return new String[capacity];
    }

    void setArray(Object[] grown) {
        values = (String[]) grown;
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
