/*
 * The natives of the native form UI that the bridge calls: each passes its Java arguments on
 * unchanged, and the native side reads the objects' fields in place.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.game.GameCanvas;

public final class NativeUi {
    /** No instances. */
    private NativeUi() {
    }

    /** Opens the native UI event queue (counted per user). */
    public static native void openEventQueue();

    /** One user less; the queue goes with the last. */
    public static native void closeEventQueue();

    /** Native UI events carry targetId from now on. */
    static native void setEventTarget(Display d, int targetId);

    /** Native UI events are dropped until a target is set again. */
    static native void clearEventTarget(Display d);

    /** The window is cleared, full-screen mode off, and command ids count from 113 again. */
    static native void leaveDisplayable(Displayable old);

    static native void enterDisplayable(Displayable d);

    static native void showCanvas(Canvas c);

    static native void showGameCanvas(GameCanvas c);

    /** The id of the Displayable the last show native showed. */
    static native int getShownId(Displayable d);

    /** The next command id. */
    static native int newId(Object o);

    static native void setTitle(Displayable d, String title);

    static native void setTicker(Displayable d, String text, boolean changed);

    static native void setCommands(Displayable d);

    static native void addCommand(Displayable d, Command c);

    static native void removeCommand(Displayable d, Command c);

    static native void setFullScreenMode(Canvas c, boolean on);

    static native void displayShown(int what);

    static native void displayHidden(int what);

    static native int canvasGetWidth(Canvas c);

    static native int canvasGetHeight(Canvas c);

    static native int canvasGetGameAction(Canvas c, int keyCode);

    static native int canvasGetKeyCode(Canvas c, int gameAction);

    static native String getKeyName(Canvas c, int keyCode);

    static native int getColor(Display d, int spec);

    static native int getBorderStyle(Display d, boolean highlighted);

    static native int getBestImageWidth(Display d, int type);

    static native int getBestImageHeight(Display d, int type);

    /** Copies the whole painted screen image to the shown Canvas's window. */
    static native void flushScreen(Canvas c, Graphics g);

    static native void flushRegion(Canvas c, Graphics g, int x, int y, int w, int h);

    static native void flushDisplay(Graphics g);

    static native void gameCanvasFlush(GameCanvas c, Graphics g);

    static native void gameCanvasFlushRegion(GameCanvas c, Graphics g, int x, int y, int w, int h);
}
