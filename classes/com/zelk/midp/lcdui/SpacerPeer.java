/*
 * The native side of a Spacer in a shown Form.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Spacer;

public interface SpacerPeer extends ItemPeer {
    void setMinimumSize(Spacer s, int width, int height);
}
