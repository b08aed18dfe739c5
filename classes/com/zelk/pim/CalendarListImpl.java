/*
 * The common part of the event and to-do lists: fields without attributes or array
 * elements, labelled from the list's field table, and the field data types of that table.
 */
package com.zelk.pim;

import com.zelk.system.LocalizedStrings;

abstract class CalendarListImpl extends PimListImpl {
    /** A closed list of a name and type whose table rows are {field, data type, label id}. */
    CalendarListImpl(String name, int type, int[][] fields) {
        super(name, type);
        for (int i = 0; i < fields.length; i++) {
            labels.put(new Integer(fields[i][0]), LocalizedStrings.pimText(fields[i][2]));
        }
    }

    /** The data type of a field of a table whose ids run from first, -1 when it is none. */
    static int dataTypeIn(int[][] fields, int first, int field) {
        int i = field - first;
        return i >= 0 && i < fields.length ? fields[i][1] : -1;
    }

    /** These lists have no attributes. */
    public String getAttributeLabel(int attribute) {
        throw new IllegalArgumentException("Attribute is not valid");
    }

    /** These lists have no string-array fields. */
    public String getArrayElementLabel(int stringArrayField, int arrayElement) {
        throw new IllegalArgumentException("stringArrayField is not valid");
    }

    /** These lists have no string-array fields. */
    public int stringArraySize(int stringArrayField) {
        throw new IllegalArgumentException("stringArrayField is not valid");
    }
}
