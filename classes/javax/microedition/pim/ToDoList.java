/*
 * A list of to-dos, searchable by a date field.
 */
package javax.microedition.pim;

import java.util.Enumeration;

public interface ToDoList extends PIMList {
    /** A new to-do of this list, not yet committed. */
    ToDo createToDo();

    /** A new to-do of this list copied from another. */
    ToDo importToDo(ToDo item);

    /** Removes a to-do from the list. */
    void removeToDo(ToDo item) throws PIMException;

    /** The to-dos whose date field lies in a range. */
    Enumeration items(int field, long startDate, long endDate) throws PIMException;
}
