/*
 * The native side of a shown Canvas.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Canvas;

public interface CanvasPeer extends DisplayablePeer {
    void setFullScreenMode(Canvas c, boolean on);
}
