/*
 * The test image's door to the headless screen: its pixels, the input script that feeds it
 * keys and taps as ZELK_INPUT_SCRIPT does, and the kind of Displayable the form window shows.
 */
package com.zelk.vmtests;

final class ScreenProbe {
    /** No instances. */
    private ScreenProbe() {
    }

    /** The RGB565 pixel of the screen at (x, y); 0 outside. */
    static native int pixel(int x, int y);

    /** Runs input-script commands (lines); null when they ran, else the error. */
    static native String script(String commands);

    /**
     * The screen's top-left width x height RGB565 pixels into pixels, rows top to bottom (0
     * outside the work area, where no window of the runtime draws): 1 when read back from the
     * X server (the X11 screen), 2 from the headless screen, 0 when they could not be read.
     */
    static native int grab(int[] pixels, int width, int height);

    /** The work area (left, top, right, bottom), where the runtime's windows draw, into rect. */
    static native void workArea(int[] rect);

    /**
     * Input through the X server when the screen is X11: kind 0 presses and releases the key
     * of the X keysym a, kind 1 taps the screen point (a, b). 1 when sent, 0 when the screen
     * is not X11 (use the input script then) or the server refused.
     */
    static native int xInput(int kind, int a, int b);

    /** The kind the form window shows: 5 Canvas, 6 GameCanvas, 0 none. */
    static native int formKind();
}
