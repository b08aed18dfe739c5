/*
 * The display questions Display, Canvas, GameCanvas and CustomItem ask; the asking object
 * is passed along and not used.
 */
package com.zelk.midp.lcdui;

public interface ScreenInfo {
    int getScreenWidth(Object asker);

    int getScreenHeight(Object asker);

    boolean isColor(Object asker);

    int numColors(Object asker);

    int numAlphaLevels(Object asker);

    boolean hasPointerEvents(Object asker);

    boolean hasPointerMotionEvents(Object asker);

    boolean hasRepeatEvents(Object asker);

    boolean isDoubleBuffered(Object asker);

    boolean hasItemPointerEvents(Object asker);

    boolean hasItemPointerMotionEvents(Object asker);

    boolean hasItemRepeatEvents(Object asker);
}
