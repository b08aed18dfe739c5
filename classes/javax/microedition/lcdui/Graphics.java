/*
 * The drawing state of a surface and the MIDP drawing operations. The Java side keeps the
 * translation, the clip and the hard clip that bounds it, the colour with its display form,
 * the stroke, the font and a pool of saved states; the drawing itself is native and reads
 * these fields in place, so their order is part of the native interface.
 */
package javax.microedition.lcdui;

public class Graphics {
    public static final int HCENTER = 1;
    public static final int VCENTER = 2;
    public static final int LEFT = 4;
    public static final int RIGHT = 8;
    public static final int TOP = 16;
    public static final int BOTTOM = 32;
    public static final int BASELINE = 64;
    public static final int SOLID = 0;
    public static final int DOTTED = 1;

    final Object lock;
    int translateX;
    int translateY;
    int clipX1;
    int clipY1;
    int clipX2;
    int clipY2;
    int hardX1;
    int hardY1;
    int hardX2;
    int hardY2;
    int color;
    int grayColor;
    int gray;
    int pixel;
    int strokeStyle;
    Font font;
    int width;
    int height;
    int surface;
    Image destination;
    GraphicsContext contextBase;
    GraphicsContext contextTop;
    boolean screenBehavior;

    /** A Graphics of size 0 by 0 without destination; resize and setDestination give it one. */
    Graphics() {
        lock = new Object();
    }

    /** Marks the Graphics as the screen's: its area cannot be copied. */
    void setScreenGraphicsBehavior(boolean on) {
        screenBehavior = on;
    }

    public void translate(int x, int y) {
        translateX += x;
        translateY += y;
    }

    public int getTranslateX() {
        return translateX;
    }

    public int getTranslateY() {
        return translateY;
    }

    public int getColor() {
        return color & 0x00FFFFFF;
    }

    public int getRedComponent() {
        return (color >> 16) & 0xFF;
    }

    public int getGreenComponent() {
        return (color >> 8) & 0xFF;
    }

    public int getBlueComponent() {
        return color & 0xFF;
    }

    public int getGrayScale() {
        if (grayColor != color) {
            gray = (getRedComponent() * 76 + getGreenComponent() * 150 + getBlueComponent() * 29) >> 8;
            grayColor = color;
        }
        return gray;
    }

    public void setColor(int red, int green, int blue) {
        if (((red | green | blue) & ~0xFF) != 0) {
            throw new IllegalArgumentException();
        }
        setColor((red << 16) | (green << 8) | blue);
    }

    public void setColor(int rgb) {
        int c = rgb | 0xFF000000;
        if (c == color) {
            return;
        }
        color = c;
        pixel = displayColor(c, 0, false);
    }

    public void setGrayScale(int value) {
        if (value < 0 || value > 255) {
            throw new IllegalArgumentException();
        }
        color = 0xFF000000 | value * 0x010101;
        grayColor = color;
        gray = value;
        pixel = displayColor(color, value, true);
    }

    public Font getFont() {
        return font;
    }

    public void setStrokeStyle(int style) {
        if (style != SOLID && style != DOTTED) {
            throw new IllegalArgumentException();
        }
        strokeStyle = style;
    }

    public int getStrokeStyle() {
        return strokeStyle;
    }

    public void setFont(Font f) {
        font = f == null ? Font.getDefaultFont() : f;
    }

    public int getClipX() {
        return clipX1 - translateX;
    }

    public int getClipY() {
        return clipY1 - translateY;
    }

    public int getClipWidth() {
        return clipX2 - clipX1;
    }

    public int getClipHeight() {
        return clipY2 - clipY1;
    }

    public void clipRect(int x, int y, int w, int h) {
        int x1 = x + translateX;
        int y1 = y + translateY;
        int x2 = x1 + w;
        int y2 = y1 + h;
        if (x2 > clipX2 || x2 < x1) {
            x2 = clipX2;
        }
        if (y2 > clipY2 || y2 < y1) {
            y2 = clipY2;
        }
        if (x1 < clipX1) {
            x1 = clipX1;
        }
        if (y1 < clipY1) {
            y1 = clipY1;
        }
        if (w <= 0 || h <= 0 || x1 >= x2 || y1 >= y2) {
            clipX2 = clipX1;
            clipY2 = clipY1;
        } else {
            clipX1 = x1;
            clipY1 = y1;
            clipX2 = x2;
            clipY2 = y2;
        }
    }

    public void setClip(int x, int y, int w, int h) {
        int x1 = x + translateX;
        int y1 = y + translateY;
        int x2 = x1 + w;
        int y2 = y1 + h;
        if (x2 > hardX2 || x2 < x1) {
            x2 = hardX2;
        }
        if (y2 > hardY2 || y2 < y1) {
            y2 = hardY2;
        }
        if (x1 < hardX1) {
            x1 = hardX1;
        }
        if (y1 < hardY1) {
            y1 = hardY1;
        }
        if (w <= 0 || h <= 0 || x1 >= x2 || y1 >= y2) {
            clipX1 = hardX1;
            clipY1 = hardY1;
            clipX2 = hardX1;
            clipY2 = hardY1;
        } else {
            clipX1 = x1;
            clipY1 = y1;
            clipX2 = x2;
            clipY2 = y2;
        }
    }

    public native void drawLine(int x1, int y1, int x2, int y2);

    public native void fillRect(int x, int y, int width, int height);

    public native void drawRect(int x, int y, int width, int height);

    public native void drawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public native void fillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public native void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public native void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public native void drawString(String str, int x, int y, int anchor);

    public native void drawSubstring(String str, int offset, int len, int x, int y, int anchor);

    public native void drawChar(char character, int x, int y, int anchor);

    public native void drawChars(char[] data, int offset, int length, int x, int y, int anchor);

    public native void drawImage(Image img, int x, int y, int anchor);

    public native void drawRegion(Image src, int xSrc, int ySrc, int width, int height, int transform,
                                  int xDest, int yDest, int anchor);

    public native void copyArea(int xSrc, int ySrc, int width, int height, int xDest, int yDest, int anchor);

    /** Draws src at 0, 0: whole, or only the box drawn on it since the last call (see LcduiAccess). */
    native void drawChanges(Image src, boolean whole);

    public native void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3);

    public native void drawRGB(int[] rgbData, int offset, int scanlength, int x, int y, int width, int height,
                               boolean processAlpha);

    public native int getDisplayColor(int color);

    /** A new size (15 bits each) without destination; the state is reset to the whole surface. */
    void resize(int w, int h) {
        destination = null;
        width = w & 0x7FFF;
        height = h & 0x7FFF;
        reset(0, 0, w, h);
    }

    /** The image drawn into. */
    void setDestination(Image image) {
        destination = image;
    }

    /** The reset state with the clip (x1, y1) to (x2, y2). */
    void reset(int x1, int y1, int x2, int y2) {
        reset();
        setClip(x1, y1, x2 - x1, y2 - y1);
    }

    /** Default font, solid black, no translation, clip and hard clip over the whole surface. */
    void reset() {
        font = Font.getDefaultFont();
        strokeStyle = SOLID;
        color = 0xFF000000;
        grayColor = color;
        gray = 0;
        pixel = displayColor(0xFF000000, 0, true);
        translateX = 0;
        translateY = 0;
        synchronized (lock) {
            clipX1 = 0;
            clipY1 = 0;
            clipX2 = width;
            clipY2 = height;
            hardX1 = 0;
            hardY1 = 0;
            hardX2 = width;
            hardY2 = height;
        }
    }

    /** The hard clip takes the current clip: setClip cannot widen past it. */
    void setHardClip() {
        synchronized (lock) {
            hardX1 = clipX1;
            hardY1 = clipY1;
            hardX2 = clipX2;
            hardY2 = clipY2;
        }
    }

    /** The hard clip becomes the whole surface again. */
    void clearHardClip() {
        synchronized (lock) {
            hardX1 = 0;
            hardY1 = 0;
            hardX2 = width;
            hardY2 = height;
        }
    }

    /** Saves the drawing state on the pool of saved states. */
    void push_context() {
        GraphicsContext c;
        if (contextTop == null) {
            if (contextBase == null) {
                contextBase = new GraphicsContext();
            }
            c = contextBase;
        } else {
            c = contextTop.next;
            if (c == null) {
                c = new GraphicsContext();
                c.prev = contextTop;
                contextTop.next = c;
            }
        }
        c.translateX = translateX;
        c.translateY = translateY;
        c.clipX1 = clipX1;
        c.clipY1 = clipY1;
        c.clipX2 = clipX2;
        c.clipY2 = clipY2;
        c.color = color;
        c.grayColor = grayColor;
        c.gray = gray;
        c.pixel = pixel;
        c.strokeStyle = strokeStyle;
        c.font = font;
        contextTop = c;
    }

    /** Restores the last saved state, its clip cut to the hard clip; NullPointerException without one. */
    void pop_context() {
        GraphicsContext c = contextTop;
        translateX = c.translateX;
        translateY = c.translateY;
        clipX1 = Math.max(c.clipX1, hardX1);
        clipY1 = Math.max(c.clipY1, hardY1);
        clipX2 = Math.min(c.clipX2, hardX2);
        clipY2 = Math.min(c.clipY2, hardY2);
        if (clipX2 < clipX1) {
            clipX2 = clipX1;
        }
        if (clipY2 < clipY1) {
            clipY2 = clipY1;
        }
        color = c.color;
        grayColor = c.grayColor;
        gray = c.gray;
        pixel = c.pixel;
        strokeStyle = c.strokeStyle;
        font = c.font;
        contextTop = c.prev;
    }

    /** The display form of a colour (RGB565; grey levels below 8 bits of depth). */
    static native int displayColor(int argb, int gray, boolean isGray);
}
