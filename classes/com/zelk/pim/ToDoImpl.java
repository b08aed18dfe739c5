/*
 * A to-do.
 */
package com.zelk.pim;

import javax.microedition.pim.ToDo;

public final class ToDoImpl extends PIMItemImpl implements ToDo {
    /** A new to-do of a list (or of none). */
    public ToDoImpl(PimListImpl list) {
        super(list, UID, REVISION);
    }
}
