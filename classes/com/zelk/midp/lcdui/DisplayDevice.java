/*
 * The screen's abilities, read once from the native display layer: the instance fields are
 * what the native fills (their order is the native's), the class fields what ScreenInfo
 * answers. A rotation re-reads only the full width and height.
 */
package com.zelk.midp.lcdui;

public final class DisplayDevice {
    int screenWidth;
    int screenHeight;
    int fullWidth;
    int fullHeight;
    int alphaLevels;
    int colours;
    int depth;
    boolean isColour;
    boolean hasPointer;
    boolean capabilityBit2;
    boolean hasRepeat;
    boolean doubleBuffered;

    public static int screenFullWidth;
    public static int screenFullHeight;
    public static int screenAlphaLevels;
    public static int screenDepth;
    public static boolean screenIsColour;
    public static boolean screenHasPointer;
    public static boolean screenHasRepeat;
    public static boolean screenDoubleBuffered;

    private static boolean read;

    /**
     * Reads the display's abilities once (on first use: every class initialiser runs when the
     * VM starts, before any display may exist).
     */
    public static synchronized void ensureRead() {
        if (read) {
            return;
        }
        read = true;
        DisplayDevice p = new DisplayDevice();
        getDisplayParams(p);
        screenFullWidth = p.fullWidth;
        screenFullHeight = p.fullHeight;
        screenAlphaLevels = p.alphaLevels;
        screenDepth = p.depth;
        screenIsColour = p.isColour;
        screenHasPointer = p.hasPointer;
        screenHasRepeat = p.hasRepeat;
        screenDoubleBuffered = p.doubleBuffered;
    }

    /** Only the class makes instances, for the native to fill. */
    private DisplayDevice() {
    }

    /** Asks the native layer for rotation index 0..3 and takes the new full size. */
    public static void rotate(int index) {
        ensureRead();
        DisplayDevice p = new DisplayDevice();
        getDisplayParams(p);
        if (index < 0 || index > 3) {
            throw new RuntimeException("Illegal screen rotation request");
        }
        requestRotation(p, index);
        getDisplayParams(p);
        screenFullWidth = p.fullWidth;
        screenFullHeight = p.fullHeight;
    }

    /** Fills p from the native display layer. */
    static native void getDisplayParams(DisplayDevice p);

    /** Hands a rotation index to the native layer (which may turn the display); returns it. */
    static native int requestRotation(DisplayDevice p, int index);
}
