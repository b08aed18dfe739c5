/*
 * String-array values of one field (NAME, ADDR), each of the list's fixed element count.
 */
package com.zelk.pim;

final class StringArrayFieldValues extends ReferenceFieldValues {
    String[][] values;
    final int arraySize;

    StringArrayFieldValues(int field, int maxValues, int arraySize) {
        super(field, 5, maxValues);
        this.arraySize = arraySize;
        values = new String[attributes.length][];
    }

    /** The array checks: not null, not all null, of the field's size. */
    private void check(String[] value) {
        if (value == null) {
            throw new NullPointerException("Value is null");
        }
        boolean any = false;
        for (int i = 0; i < value.length; i++) {
            any |= value[i] != null;
        }
        if (!any) {
            throw new IllegalArgumentException("All strings at string array are null");
        }
        if (value.length != arraySize) {
            throw new IllegalArgumentException("Invalid string array size");
        }
    }

    void add(int attr, String[] value) {
        check(value);
        addValue(attr, value);
    }

    void set(int index, int attr, String[] value) {
        check(value);
        setValue(index, attr, value);
    }

    String[] get(int index) {
        return (String[]) valueAt(index);
    }

    Object[] array() {
        return values;
    }

    Object[] newArray(int capacity) {
        return new String[capacity][];
    }

    void setArray(Object[] grown) {
        values = (String[][]) grown;
    }

    /** Every non-empty template array is matched element by element by some value. */
    boolean matches(PimFieldValues template) {
        StringArrayFieldValues t = (StringArrayFieldValues) template;
        for (int i = 0; i < t.count; i++) {
            String[] p = t.values[i];
            if (p == null || p.length == 0) {
                continue;
            }
            boolean found = false;
            for (int k = 0; k < count && !found; k++) {
                found = elementsMatch(values[k], p) && subsetOf(t.attributes[i], attributes[k]);
            }
            if (!found) {
                return false;
            }
        }
        return true;
    }

    /** A null template element matches anything; others must be contained ignoring case. */
    private static boolean elementsMatch(String[] c, String[] p) {
        if (c == null) {
            return false;
        }
        for (int e = 0; e < p.length; e++) {
            if (p[e] == null) {
                continue;
            }
            if (e >= c.length || c[e] == null || !containsIgnoreCase(c[e], p[e])) {
                return false;
            }
        }
        return true;
    }
}
