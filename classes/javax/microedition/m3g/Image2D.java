/*
 * A 2D image held by the engine as an RGB565 colour plane and an 8-bit alpha plane: made from
 * bytes, a palette, an LCDUI image (converted a row or a column at a time) or PNG data.
 */
package javax.microedition.m3g;

import javax.microedition.lcdui.Image;

public class Image2D extends Object3D {
    public static final int ALPHA = 96;
    public static final int LUMINANCE = 97;
    public static final int LUMINANCE_ALPHA = 98;
    public static final int RGB = 99;
    public static final int RGBA = 100;

    public Image2D(int format, int width, int height, byte[] image) {
        super(create(format, width, height, image));
        registered(Image2D.class);
    }

    public Image2D(int format, int width, int height, byte[] image, byte[] palette) {
        super(createPalettized(format, width, height, image, palette));
        registered(Image2D.class);
    }

    public Image2D(int format, int width, int height) {
        super(createMutable(format, width, height));
        registered(Image2D.class);
    }

    public Image2D(int format, Object image) {
        super(createForImage(format, lcduiImage(image).getWidth(), ((Image) image).getHeight(), 1));
        registered(Image2D.class);
        Image source = (Image) image;
        int w = getWidth();
        int h = getHeight();
        boolean mutable = source.isMutable();
        if (w <= h) {
            int[] row = new int[w];
            for (int y = 0; y < h; y++) {
                source.getRGB(row, 0, w, 0, y, w, 1);
                setImage2DPixels(row, 0, y, w, 1, mutable);
            }
        } else {
            int[] column = new int[h];
            for (int x = 0; x < w; x++) {
                source.getRGB(column, 0, 1, x, 0, 1, h);
                setImage2DPixels(column, x, 0, 1, h, mutable);
            }
        }
    }

    /** An image decoded from the PNG bytes data[offset, offset + length) (the Loader's). */
    Image2D(byte[] data, int offset, int length) {
        super(createFromPng(data, offset, length));
        registered(Image2D.class);
    }

    Image2D(int handle, boolean wrapper) {
        super(handle);
    }

    /** The argument as an LCDUI image, checked before the engine is asked for anything. */
    private static Image lcduiImage(Object image) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (!(image instanceof Image)) {
            throw new IllegalArgumentException();
        }
        return (Image) image;
    }

    public native void finalize();

    public native int getFormat();

    public native int getHeight();

    public native int getWidth();

    public native boolean isMutable();

    public native void set(int x, int y, int width, int height, byte[] image);

    private static native int create(int format, int width, int height, byte[] image);

    private static native int createPalettized(int format, int width, int height, byte[] image,
                                               byte[] palette);

    private static native int createMutable(int format, int width, int height);

    private static native int createForImage(int format, int width, int height, int flag);

    private native void setImage2DPixels(int[] argb, int x, int y, int width, int height,
                                         boolean mutable);

    private static native int createFromPng(byte[] data, int offset, int length);
}
