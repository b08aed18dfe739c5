/*
 * The Canvas of games: the game draws into an off-screen buffer from its own thread and
 * copies it to the screen with flushGraphics. Key events with a game action can be
 * suppressed; the key states are polled instead.
 */
package javax.microedition.lcdui.game;

import com.zelk.midp.lcdui.NativeUiBridge;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.LcduiAccess;

public abstract class GameCanvas extends Canvas {
    public static final int UP_PRESSED = 2;
    public static final int DOWN_PRESSED = 64;
    public static final int LEFT_PRESSED = 4;
    public static final int RIGHT_PRESSED = 32;
    public static final int FIRE_PRESSED = 256;
    public static final int GAME_A_PRESSED = 512;
    public static final int GAME_B_PRESSED = 1024;
    public static final int GAME_C_PRESSED = 2048;
    public static final int GAME_D_PRESSED = 4096;

    int bufferWidth;
    int bufferHeight;
    GameCanvasBuffer buffer;

    protected GameCanvas(boolean suppressKeyEvents) {
        super();
        LcduiAccess.setSuppressKeyEvents(this, suppressKeyEvents);
        NativeUiBridge info = LcduiAccess.getLookAndFeel();
        bufferWidth = info.getScreenWidth(this);
        bufferHeight = info.getScreenHeight(this);
        buffer = new GameCanvasBuffer(bufferWidth, bufferHeight);
    }

    protected Graphics getGraphics() {
        return buffer.getGraphics();
    }

    public int getKeyStates() {
        if (!isShown()) {
            return 0;
        }
        return LcduiAccess.getKeyStates(this);
    }

    public void flushGraphics(int x, int y, int width, int height) {
        Image image = buffer.getCurrent();
        int left = Math.max(x, 0);
        int top = Math.max(y, 0);
        int right = (int) Math.min((long) x + width, image.getWidth());
        int bottom = (int) Math.min((long) y + height, image.getHeight());
        if (right - left < 1 || bottom - top < 1 || !isShown()) {
            return;
        }
        synchronized (LcduiAccess.getCanvasGraphicsLock(this)) {
            synchronized (LcduiAccess.getLcduiLock()) {
                LcduiAccess.getLookAndFeel().flushGameCanvasRegion(this, image, left, top, right - left,
                    bottom - top);
            }
        }
    }

    public void flushGraphics() {
        if (!isShown()) {
            return;
        }
        synchronized (LcduiAccess.getCanvasGraphicsLock(this)) {
            synchronized (LcduiAccess.getLcduiLock()) {
                LcduiAccess.getLookAndFeel().flushGameCanvas(this, buffer.getCurrent());
            }
        }
    }

    /** The screen changed size: the buffer follows a change of orientation. */
    void notifySizeChanged(int w, int h) {
        buffer.resize(w, h);
    }

    public void paint(Graphics g) {
        if (g == null) {
            throw new NullPointerException();
        }
        if (!isShown()) {
            return;
        }
        synchronized (LcduiAccess.getLcduiLock()) {
            LcduiAccess.getLookAndFeel().drawGameCanvasBuffer(this, buffer.getCurrent(), g);
        }
    }
}
