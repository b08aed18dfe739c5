/*
 * The to-do list: the to-do fields, the to-do factories and removal, and the search by a
 * date field.
 */
package com.zelk.pim;

import java.util.Enumeration;
import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMItem;
import javax.microedition.pim.ToDo;
import javax.microedition.pim.ToDoList;

public final class ToDoListImpl extends CalendarListImpl implements ToDoList {
    /** Field id (from 100), data type, label id. */
    private static final int[][] FIELDS = {
        {ToDo.CLASS, PIMItem.INT, 52}, {ToDo.COMPLETED, PIMItem.BOOLEAN, 56},
        {ToDo.COMPLETION_DATE, PIMItem.DATE, 54}, {ToDo.DUE, PIMItem.DATE, 55},
        {ToDo.NOTE, PIMItem.STRING, 50}, {ToDo.PRIORITY, PIMItem.INT, 53},
        {ToDo.REVISION, PIMItem.DATE, 1}, {ToDo.SUMMARY, PIMItem.STRING, 51}, {ToDo.UID, PIMItem.STRING, 0},
    };

    /** A closed to-do list of a name ("" for the default list). */
    public ToDoListImpl(String name) {
        super(name, PIM.TODO_LIST, FIELDS);
    }

    /** Whether field is a to-do field. */
    static boolean isStandard(int field) {
        return dataType(field) >= 0;
    }

    /** The data type of a to-do field, -1 when it is none. */
    static int dataType(int field) {
        return dataTypeIn(FIELDS, ToDo.CLASS, field);
    }

    /** A new to-do. */
    public ToDo createToDo() {
        return new ToDoImpl(this);
    }

    /** A new to-do copied from one of this implementation. */
    public ToDo importToDo(ToDo item) {
        if (item == null) {
            throw new NullPointerException("Item is null");
        }
        ToDoImpl source = (ToDoImpl) item;
        ToDoImpl copy = new ToDoImpl(this);
        copy.importFrom(source);
        return copy;
    }

    /** Removes a committed to-do. */
    public void removeToDo(ToDo item) throws PIMException {
        checkWritable();
        checkOpen();
        removeCommitted((ToDoImpl) item);
    }

    /** Removal by kind, for category deletion. */
    void removeItem(PIMItemImpl item) throws PIMException {
        removeToDo((ToDo) item);
    }

    /** The to-dos whose first value of a date field lies in [startDate, endDate]. */
    public Enumeration items(int field, long startDate, long endDate) throws PIMException {
        checkReadable();
        checkOpen();
        checkFieldValid(PIM.TODO_LIST, field);
        checkFieldSupported(field);
        if (dataType(field) != PIMItem.DATE) {
            throw new IllegalArgumentException("Invalid field data type");
        }
        if (startDate > endDate) {
            throw new IllegalArgumentException("End date is less than start date");
        }
        return new PimItemEnumeration(this, field, startDate, endDate);
    }
}
