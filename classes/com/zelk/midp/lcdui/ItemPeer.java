/*
 * The native side of a shown Form's item: the state every item kind shares.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemCommandListener;

public interface ItemPeer {
    void addCommand(Item item, Command c);

    void removeCommand(Item item, Command c);

    void setDefaultCommand(Item item, Command c);

    void setLabel(Item item, String label);

    void setLayout(Item item, int layout);

    void setPreferredSize(Item item, int width, int height);

    void setItemCommandListener(Item item, ItemCommandListener l);
}
