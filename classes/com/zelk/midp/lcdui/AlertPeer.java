/*
 * The native side of a shown Alert.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Image;

public interface AlertPeer extends DisplayablePeer {
    void setString(Alert a, String text);

    /** displayImage is the Alert's immutable copy of its image, or null. */
    void setImage(Alert a, Image displayImage);

    /** Before the indicator changes. */
    void setIndicator(Alert a, Gauge old, Gauge indicator);

    /** After the indicator changed. */
    void indicatorChanged(Alert a, Gauge old, Gauge indicator);

    void setTimeout(Alert a, int timeout);

    void setType(Alert a, AlertType type);

    void dismissed(Alert a, boolean byTimeout);
}
