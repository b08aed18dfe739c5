/*
 * The native side of a StringItem in a shown Form.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.StringItem;

public interface StringItemPeer extends ItemPeer {
    void setText(StringItem item, String text);

    void setFont(StringItem item, Font font);

    /** The shown appearance changed: the native control is made again. */
    void setAppearanceMode(StringItem item);
}
