/*
 * The values of one field of one item: a typed array of values with their attribute bits,
 * bounded by the list's maximum for the field. Subclasses hold the values of one data type
 * and compare them with a template's for the item queries.
 */
package com.zelk.pim;

import javax.microedition.pim.FieldFullException;

public abstract class PimFieldValues {
    public final int field;
    public final int dataType;
    public final int maxValues;
    public int count;
    public int[] attributes;

    /** An empty store of a field. */
    PimFieldValues(int field, int dataType, int maxValues) {
        this.field = field;
        this.dataType = dataType;
        this.maxValues = maxValues;
        this.attributes = new int[Math.min(maxValues, 16)];
    }

    /** The store of a data type for a field of a list. */
    static PimFieldValues make(int dataType, int field, int maxValues, int arraySize) {
        switch (dataType) {
            case 0: return new BinaryFieldValues(field, maxValues);
            case 1: return new BooleanFieldValues(field, maxValues);
            case 2:
            case 3:
                return new NumberFieldValues(field, dataType, maxValues);
            case 4: return new StringFieldValues(field, maxValues);
            case 5: return new StringArrayFieldValues(field, maxValues, arraySize);
            default: return null;
        }
    }

    /** Makes room for one more value; FieldFullException at the maximum. */
    final int slotForAdd() {
        if (count >= maxValues) {
            throw new FieldFullException();
        }
        if (count == attributes.length) {
            int capacity = (int) Math.min((long) maxValues, (long) count + 16);
            int[] a = new int[capacity];
            System.arraycopy(attributes, 0, a, 0, count);
            attributes = a;
            resize(capacity);
        }
        return count;
    }

    /** Index must name a held value. */
    final void checkIndex(int index) {
        if (index < 0 || index >= count) {
            throw new IndexOutOfBoundsException();
        }
    }

    /** The attributes of a held value. */
    final int attributesOf(int index) {
        checkIndex(index);
        return attributes[index];
    }

    /** Removes a value; the later ones move down. */
    final void remove(int index) {
        checkIndex(index);
        int tail = count - index - 1;
        System.arraycopy(attributes, index + 1, attributes, index, tail);
        attributes[count - 1] = 0;
        shiftDown(index, tail);
        count--;
    }

    /** The value array grows to capacity, keeping its contents. */
    abstract void resize(int capacity);

    /** Values index+1 .. index+tail move down one place; the freed last place is cleared. */
    abstract void shiftDown(int index, int tail);

    /** Whether this store (the candidate) matches a template's store of the same field. */
    abstract boolean matches(PimFieldValues template);

    /** Whether the template's attribute bits (low 16) are all set in the candidate's. */
    static boolean subsetOf(int template, int candidate) {
        int t = template & 0xffff;
        return (t & candidate) == t;
    }

    /** Whether text contains part, ignoring case. */
    static boolean containsIgnoreCase(String text, String part) {
        if (part.length() > text.length()) {
            return false;
        }
        if (part.length() == 0) {
            return true;
        }
        String t = text.toUpperCase();
        String p = part.toUpperCase();
        return t.indexOf(p) >= 0;
    }

    /** Positional comparison over the candidate's capacity; attributes must be a subset. */
    final boolean positionalAttributes(PimFieldValues template, int position) {
        int ta = position < template.attributes.length ? template.attributes[position] : 0;
        int ca = attributes[position];
        return subsetOf(ta, ca);
    }
}
