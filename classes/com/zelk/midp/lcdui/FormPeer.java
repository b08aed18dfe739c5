/*
 * The native side of a shown Form: the two calls that bracket every change of its item list.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;

public interface FormPeer extends DisplayablePeer {
    /** Before the list changes: removed items leave at index, inserted (or null) enters there. */
    void itemsChanging(Form f, Item inserted, int index, int removed);

    /** After the list changed, with the same arguments. */
    void itemsChanged(Form f, Item inserted, int index, int removed);

    void setItemStateListener(Form f, ItemStateListener l);
}
