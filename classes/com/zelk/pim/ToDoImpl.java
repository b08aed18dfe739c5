/*
 * A to-do.
 */
package com.zelk.pim;

import javax.microedition.pim.ToDo;

public final class ToDoImpl extends PIMItemImpl implements ToDo {
    /** A new to-do of a list (or of none). */
    public ToDoImpl(PimListImpl list) {
        super(list);
    }

    boolean isRevisionField(int field) {
        return field == REVISION;
    }

    boolean isUidField(int field) {
        return field == UID;
    }

    int uidField() {
        return UID;
    }

    int revisionField() {
        return REVISION;
    }
}
