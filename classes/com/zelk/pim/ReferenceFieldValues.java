/*
 * Values of one field held as references (strings, string arrays, byte arrays): the growth,
 * removal and indexed access of the value array, shared by those data types. Each subclass
 * keeps its own typed array (the natives read it by its class's field), checks or copies a
 * value before it is stored, and compares values for the item queries.
 */
package com.zelk.pim;

abstract class ReferenceFieldValues extends PimFieldValues {
    /** An empty store of a field of a reference data type. */
    ReferenceFieldValues(int field, int dataType, int maxValues) {
        super(field, dataType, maxValues);
    }

    /** The subclass's value array. */
    abstract Object[] array();

    /** A new value array of the subclass's element type. */
    abstract Object[] newArray(int capacity);

    /** Installs a grown value array in place of the old one. */
    abstract void setArray(Object[] values);

    /** Appends a value with its attributes; FieldFullException at the maximum. */
    final void addValue(int attr, Object value) {
        int i = slotForAdd();
        array()[i] = value;
        attributes[i] = attr;
        count++;
    }

    /** Replaces a held value and its attributes. */
    final void setValue(int index, int attr, Object value) {
        checkIndex(index);
        array()[index] = value;
        attributes[index] = attr;
    }

    /** A held value. */
    final Object valueAt(int index) {
        checkIndex(index);
        return array()[index];
    }

    final void resize(int capacity) {
        Object[] v = newArray(capacity);
        System.arraycopy(array(), 0, v, 0, count);
        setArray(v);
    }

    final void shiftDown(int index, int tail) {
        Object[] v = array();
        System.arraycopy(v, index + 1, v, index, tail);
        v[count - 1] = null;
    }
}
