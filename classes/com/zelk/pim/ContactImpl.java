/*
 * A contact: at most one preferred value per field.
 */
package com.zelk.pim;

import javax.microedition.pim.Contact;
import javax.microedition.pim.PIM;

public final class ContactImpl extends PIMItemImpl implements Contact {
    /** A new contact of a list (or of none). */
    public ContactImpl(PimListImpl list) {
        super(list, UID, REVISION);
    }

    /** Supported bits; ATTR_PREFERRED only when no held value has it. */
    int filter(int attributes, int field, PimFieldValues v, int replacing) {
        int a = filterAttributes(attributes, field);
        if ((a & ATTR_PREFERRED) != 0) {
            for (int i = 0; i < v.count; i++) {
                if ((v.attributes[i] & ATTR_PREFERRED) != 0) {
                    return a & ~ATTR_PREFERRED;
                }
            }
        }
        return a;
    }

    /** The index of the first preferred value, -1 when none. */
    public int getPreferredIndex(int field) {
        PimListImpl.checkFieldValid(PIM.CONTACT_LIST, field);
        if (list != null) {
            list.checkFieldSupported(field);
        }
        PimFieldValues v = findFieldValues(field);
        if (v != null) {
            for (int i = 0; i < v.count; i++) {
                if ((v.attributes[i] & ATTR_PREFERRED) != 0) {
                    return i;
                }
            }
        }
        return -1;
    }
}
