/*
 * The native side of a shown List.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.List;

public interface ListPeer extends DisplayablePeer {
    void setFitPolicy(List l, int policy);

    /** removed elements left at index; text and image (null when none) entered there. */
    void elementsChanged(List l, String text, Image image, int index, int removed);

    void setFont(List l, int index, Font font);

    void setSelectCommand(List l, Command c);

    void setSelectedFlags(List l, boolean[] flags);

    void setSelectedIndex(List l, int index, boolean selected);
}
