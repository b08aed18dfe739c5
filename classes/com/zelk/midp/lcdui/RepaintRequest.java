/*
 * One queued repaint: a whole Canvas (which keeps its own region), a whole CustomItem, or a
 * region of a CustomItem with its content size.
 */
package com.zelk.midp.lcdui;

final class RepaintRequest {
    final Object target;
    final boolean isRegion;
    final int kind;
    int x;
    int y;
    int width;
    int height;
    int contentWidth;
    int contentHeight;

    /** A whole-Canvas request. */
    RepaintRequest(Object canvas) {
        target = canvas;
        isRegion = false;
        kind = 0;
    }

    /** A whole-CustomItem request. */
    RepaintRequest(Object item, int contentWidth, int contentHeight) {
        target = item;
        isRegion = false;
        kind = 1;
        this.contentWidth = contentWidth;
        this.contentHeight = contentHeight;
    }

    /** A CustomItem region request. */
    RepaintRequest(Object item, int x, int y, int w, int h, int contentWidth, int contentHeight) {
        target = item;
        isRegion = true;
        kind = 1;
        this.x = x;
        this.y = y;
        this.width = w;
        this.height = h;
        this.contentWidth = contentWidth;
        this.contentHeight = contentHeight;
    }
}
