/*
 * The native side of a ChoiceGroup in a shown Form.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Image;

public interface ChoiceGroupPeer extends ItemPeer {
    void setFitPolicy(ChoiceGroup g, int policy);

    /** removed elements left at index; text and image (null when none) entered there. */
    void elementsChanged(ChoiceGroup g, String text, Image image, int index, int removed);

    void setFont(ChoiceGroup g, int index, Font font);

    void setSelectedFlags(ChoiceGroup g, boolean[] flags);

    void setSelectedIndex(ChoiceGroup g, int index, boolean selected);
}
