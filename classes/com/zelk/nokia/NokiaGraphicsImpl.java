/*
 * DirectGraphics over an ordinary Graphics. The Java side checks arguments, turns the Nokia
 * manipulations into transforms, draws int pixels through an RGB image and converts the
 * one-bit formats to and from ARGB 4444; triangles, polygons and short pixels are natives
 * that read the Graphics through this object's graphics field, so the field order is part of
 * the native interface.
 */
package com.zelk.nokia;

import com.nokia.mid.ui.DirectGraphics;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

public final class NokiaGraphicsImpl implements DirectGraphics {
    private static final int TRANS_NONE = 0;
    private static final int TRANS_MIRROR_ROT180 = 1;
    private static final int TRANS_MIRROR = 2;
    private static final int TRANS_ROT180 = 3;
    private static final int TRANS_ROT90 = 5;
    private static final int TRANS_ROT270 = 6;

    int alpha;
    Graphics graphics;

    /** A DirectGraphics drawing through g, alpha 0. */
    public NokiaGraphicsImpl(Graphics g) {
        graphics = g;
    }

    public void setARGBColor(int argbColor) {
        alpha = argbColor >>> 24;
        graphics.setColor(argbColor);
        applyAlpha(graphics, alpha);
    }

    public int getAlphaComponent() {
        return alpha;
    }

    public void drawImage(Image img, int x, int y, int anchor, int manipulation) {
        int transform = transformOf(manipulation);
        if ((anchor & (Graphics.VCENTER | Graphics.TOP | Graphics.BOTTOM | Graphics.BASELINE)) == 0) {
            anchor |= Graphics.TOP;
        }
        if ((anchor & (Graphics.HCENTER | Graphics.LEFT | Graphics.RIGHT)) == 0) {
            anchor |= Graphics.LEFT;
        }
        if (img == null) {
            throw new NullPointerException();
        }
        drawRegion(img, 0, 0, img.getWidth(), img.getHeight(), transform, x, y, anchor);
    }

    public void drawPixels(int[] pixels, boolean transparency, int offset, int scanlength, int x, int y,
            int width, int height, int manipulation, int format) {
        // The device's pixels are 565, yet ARGB ints are what most games draw: they go through an
        // RGB image instead of being refused.
        if (pixels == null) {
            throw new NullPointerException();
        }
        if (offset < 0 || scanlength < 0 || offset > pixels.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        if (format != TYPE_INT_8888_ARGB && format != TYPE_INT_888_RGB) {
            throw new IllegalArgumentException();
        }
        if (width < 0 || height < 0 || scanlength < width) {
            throw new IllegalArgumentException();
        }
        int transform = transformOf(manipulation);
        if (width == 0 || height == 0) {
            return;
        }
        if (offset + (long) (height - 1) * scanlength + width > pixels.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        int[] rgb = new int[width * height];
        for (int r = 0; r < height; r++) {
            System.arraycopy(pixels, offset + r * scanlength, rgb, r * width, width);
        }
        boolean withAlpha = format == TYPE_INT_8888_ARGB && transparency;
        Image img = Image.createRGBImage(rgb, width, height, withAlpha);
        drawRegion(img, 0, 0, width, height, transform, x, y, Graphics.TOP | Graphics.LEFT);
    }

    public void drawPixels(byte[] pixels, byte[] transparencyMask, int offset, int scanlength, int x, int y,
            int width, int height, int manipulation, int format) {
        checkBits(pixels, transparencyMask, offset, scanlength, width, height, format, false);
        boolean vertical = format == TYPE_BYTE_1_GRAY_VERTICAL;
        short[] argb = new short[width * height];
        for (int r = 0; r < height; r++) {
            for (int c = 0; c < width; c++) {
                int i = bitIndex(vertical, offset, scanlength, c, r);
                boolean black = bit(pixels, i, vertical);
                int v = black ? 0x0000 : 0x0FFF;
                if (transparencyMask != null && bit(transparencyMask, i, vertical)) {
                    v |= 0xF000;
                }
                argb[r * width + c] = (short) v;
            }
        }
        drawPixels(argb, transparencyMask != null, 0, width, x, y, width, height, manipulation,
            TYPE_USHORT_4444_ARGB);
    }

    public void getPixels(byte[] pixels, byte[] transparencyMask, int offset, int scanlength, int x, int y,
            int width, int height, int format) {
        checkBits(pixels, transparencyMask, offset, scanlength, width, height, format, x < 0 || y < 0);
        boolean vertical = format == TYPE_BYTE_1_GRAY_VERTICAL;
        short[] argb = new short[width * height];
        getPixels(argb, 0, width, x, y, width, height, TYPE_USHORT_4444_ARGB);
        for (int r = 0; r < height; r++) {
            for (int c = 0; c < width; c++) {
                int v = argb[r * width + c];
                int i = bitIndex(vertical, offset, scanlength, c, r);
                setBit(pixels, i, vertical, (v & 0x0FFF) == 0);
                if (transparencyMask != null) {
                    setBit(transparencyMask, i, vertical, (v & 0xF000) != 0);
                }
            }
        }
    }

    public native void drawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int argbColor);

    public native void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int argbColor);

    public native void drawPolygon(int[] xPoints, int xOffset, int[] yPoints, int yOffset, int nPoints,
        int argbColor);

    public native void fillPolygon(int[] xPoints, int xOffset, int[] yPoints, int yOffset, int nPoints,
        int argbColor);

    public native void drawPixels(short[] pixels, boolean transparency, int offset, int scanlength, int x,
        int y, int width, int height, int manipulation, int format);

    public native void getPixels(int[] pixels, int offset, int scanlength, int x, int y, int width, int height,
        int format);

    public native void getPixels(short[] pixels, int offset, int scanlength, int x, int y, int width,
        int height, int format);

    public native int getNativePixelFormat();

    /** The blit transform of a Nokia manipulation (rotations turn counter-clockwise). */
    static int transformOf(int manipulation) {
        if ((manipulation & ~0x7FFF) != 0) {
            throw new IllegalArgumentException();
        }
        int t;
        switch (manipulation & 0x1FFF) {
            case 0:
                t = TRANS_NONE;
                break;
            case 90:
                t = TRANS_ROT270;
                break;
            case 180:
                t = TRANS_ROT180;
                break;
            case 270:
                t = TRANS_ROT90;
                break;
            default:
                throw new IllegalArgumentException();
        }
        boolean h = (manipulation & FLIP_HORIZONTAL) != 0;
        boolean v = (manipulation & FLIP_VERTICAL) != 0;
        boolean swapped = t == TRANS_ROT90 || t == TRANS_ROT270;
        if (h && v) {
            return t ^ 3;
        }
        if (h) {
            return t ^ (swapped ? TRANS_MIRROR_ROT180 : TRANS_MIRROR);
        }
        if (v) {
            return t ^ (swapped ? TRANS_MIRROR : TRANS_MIRROR_ROT180);
        }
        return t;
    }

    /** The checks of the one-bit operations, in their order; badPosition: a negative x or y. */
    private static void checkBits(byte[] pixels, byte[] mask, int offset, int scanlength, int width, int height,
            int format, boolean badPosition) {
        if (pixels == null) {
            throw new NullPointerException();
        }
        if (offset < 0 || scanlength < 0 || offset + (long) scanlength * height > 8L * pixels.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        if (format != TYPE_BYTE_1_GRAY && format != TYPE_BYTE_1_GRAY_VERTICAL) {
            throw new IllegalArgumentException();
        }
        if (width < 0 || height < 0 || scanlength < width || badPosition) {
            throw new IllegalArgumentException();
        }
        if (mask != null && offset + (long) scanlength * height > 8L * mask.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
    }

    /** The bit index of pixel (c, r) in a one-bit layout. */
    private static int bitIndex(boolean vertical, int offset, int scan, int c, int r) {
        if (vertical) {
            return offset + (r >> 3) * 8 * scan + 8 * c + (r & 7);
        }
        return offset + r * scan + c;
    }

    /** Bit i of a one-bit array: most significant first, least significant first when vertical. */
    private static boolean bit(byte[] a, int i, boolean vertical) {
        int m = vertical ? 1 << (i & 7) : 0x80 >> (i & 7);
        return (a[i >> 3] & m) != 0;
    }

    /** Sets or clears bit i of a one-bit array. */
    private static void setBit(byte[] a, int i, boolean vertical, boolean on) {
        int m = vertical ? 1 << (i & 7) : 0x80 >> (i & 7);
        if (on) {
            a[i >> 3] |= m;
        } else {
            a[i >> 3] &= ~m;
        }
    }

    /** Gives g's colour the alpha byte. */
    private native void applyAlpha(Graphics g, int alpha);

    /** Draws a region of img like Graphics.drawRegion, nothing when img is g's own target. */
    private native void drawRegion(Image img, int sx, int sy, int w, int h, int transform, int x, int y,
        int anchor);
}
