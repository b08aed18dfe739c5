/*
 * The native side of a Gauge in a shown Form or Alert.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Gauge;

public interface GaugePeer extends ItemPeer {
    void setMaxValue(Gauge g, int maxValue, int value);

    void setValue(Gauge g, int value);
}
