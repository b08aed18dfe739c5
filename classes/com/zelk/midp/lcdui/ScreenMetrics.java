/*
 * ScreenInfo over the display's class fields, without state of its own.
 */
package com.zelk.midp.lcdui;

public class ScreenMetrics implements ScreenInfo {
    public int getScreenWidth(Object asker) {
        return DisplayDevice.screenFullWidth;
    }

    public int getScreenHeight(Object asker) {
        return DisplayDevice.screenFullHeight;
    }

    public boolean isColor(Object asker) {
        return DisplayDevice.screenIsColour;
    }

    public int numColors(Object asker) {
        return 1 << (DisplayDevice.screenDepth & 31);
    }

    public int numAlphaLevels(Object asker) {
        return DisplayDevice.screenAlphaLevels;
    }

    public boolean hasPointerEvents(Object asker) {
        return DisplayDevice.screenHasPointer;
    }

    public boolean hasPointerMotionEvents(Object asker) {
        return DisplayDevice.screenHasPointer;
    }

    public boolean hasRepeatEvents(Object asker) {
        return DisplayDevice.screenHasRepeat;
    }

    public boolean isDoubleBuffered(Object asker) {
        return DisplayDevice.screenDoubleBuffered;
    }

    public boolean hasItemPointerEvents(Object asker) {
        return DisplayDevice.screenHasPointer;
    }

    public boolean hasItemPointerMotionEvents(Object asker) {
        return DisplayDevice.screenHasPointer;
    }

    public boolean hasItemRepeatEvents(Object asker) {
        return DisplayDevice.screenHasRepeat;
    }
}
