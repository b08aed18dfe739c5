/*
 * The native side of an ImageItem in a shown Form.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;

public interface ImageItemPeer extends ItemPeer {
    void setAltText(ImageItem item, String text);

    void setImage(ImageItem item, Image snapshot);

    /** The shown appearance changed: the native control is made again. */
    void setAppearanceMode(ImageItem item);
}
