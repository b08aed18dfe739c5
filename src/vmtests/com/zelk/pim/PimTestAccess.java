/*
 * Test access to the PIM lists: a list object made and opened past the list cache, as a
 * second object of a name and mode arises when the cache no longer holds the first.
 */
package com.zelk.pim;

import javax.microedition.pim.PIM;
import javax.microedition.pim.PIMException;
import javax.microedition.pim.PIMList;

public final class PimTestAccess {
    private PimTestAccess() {
    }

    /** A new list object of a type and name, opened in a mode without the cache. */
    public static PIMList openUncached(int type, String name, int mode) throws PIMException {
        PimListImpl list = type == PIM.CONTACT_LIST ? (PimListImpl) new ContactListImpl(name)
            : type == PIM.EVENT_LIST ? (PimListImpl) new EventListImpl(name) : new ToDoListImpl(name);
        list.open(mode);
        return list;
    }
}
