/*
 * An image: its size and the native record of its pixels, held in a byte array whose data
 * begin with the record, with an optional alpha mask of one byte per pixel. The factories
 * check the MIDP arguments and leave pixels, copies, transforms and decoding to natives.
 * Every image is an ImmutableImage or a MutableImage; those release their pixels when they
 * are finalized.
 */
package javax.microedition.lcdui;

import java.io.IOException;
import java.io.InputStream;

public class Image {
    int width;
    int height;
    byte[] buffer;
    byte[] mask;

    /** Only the two image kinds of this package. */
    Image() {
    }

    public Graphics getGraphics() {
        throw new IllegalStateException();
    }

    public int getWidth() {
        return width;
    }

    public int getHeight() {
        return height;
    }

    public boolean isMutable() {
        return false;
    }

    public native void getRGB(int[] rgbData, int offset, int scanlength, int x, int y, int width, int height);

    public static Image createImage(int width, int height) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException();
        }
        MutableImage m = new MutableImage(width, height);
        createMutableImage(m, width, height);
        return m;
    }

    public static Image createImage(Image source) {
        if (!source.isMutable()) {
            return source;
        }
        ImmutableImage copy = new ImmutableImage(source.width, source.height);
        if (source.mask != null) {
            copy.mask = new byte[source.mask.length];
            System.arraycopy(source.mask, 0, copy.mask, 0, source.mask.length);
        }
        createImageCopy(copy, source, source.width, source.height);
        return copy;
    }

    public static Image createImage(String name) throws IOException {
        if (name.startsWith("icon:")) {
            ImmutableImage image = new ImmutableImage(0, 0);
            createIconImage(image, name.substring(5));
            return image;
        }
        return readImage(Image.class.getResourceAsStream(name));
    }

    public static Image createImage(byte[] imageData, int imageOffset, int imageLength) {
        if (imageOffset < 0 || imageOffset >= imageData.length || imageLength < 0
                || imageOffset + imageLength > imageData.length || imageOffset + imageLength < 0) {
            throw new ArrayIndexOutOfBoundsException();
        }
        ImmutableImage image = new ImmutableImage(0, 0);
        decodeImage(image, imageData, imageOffset, imageLength);
        return image;
    }

    public static Image createImage(Image image, int x, int y, int width, int height, int transform) {
        if ((transform & ~7) != 0 || x < 0 || y < 0 || width <= 0 || height <= 0
                || x + width > image.width || y + height > image.height) {
            throw new IllegalArgumentException();
        }
        if (!image.isMutable() && x == 0 && y == 0 && width == image.width && height == image.height
                && transform == 0) {
            return image;
        }
        boolean turned = (transform & 4) != 0;
        ImmutableImage copy = new ImmutableImage(turned ? height : width, turned ? width : height);
        if (image instanceof ImmutableImage && ((ImmutableImage) image).extraData != null) {
            copy.extraData = new byte[width * height];
        }
        createTransformedImage(copy, image, x, y, width, height, transform);
        return copy;
    }

    public static Image createImage(InputStream stream) throws IOException {
        if (stream == null) {
            throw new NullPointerException();
        }
        return readImage(stream);
    }

    public static Image createRGBImage(int[] rgb, int width, int height, boolean processAlpha) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException();
        }
        if ((long) width * height > rgb.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        ImmutableImage image = new ImmutableImage(width, height);
        createRGBImage(image, rgb, width, height, processAlpha);
        return image;
    }

    /**
     * Reads a whole stream and decodes it; IOException for a missing stream or undecodable
     * data. The stream is closed whether or not the data decode.
     */
    private static Image readImage(InputStream in) throws IOException {
        if (in == null) {
            throw new IOException();
        }
        try {
            byte[] data = new byte[Math.max(in.available(), 0) + 1];
            int filled = 0;
            while (true) {
                if (filled == data.length) {
                    byte[] bigger = new byte[data.length + 4096];
                    System.arraycopy(data, 0, bigger, 0, filled);
                    data = bigger;
                }
                int n = in.read(data, filled, data.length - filled);
                if (n < 0) {
                    break;
                }
                filled += n;
            }
            ImmutableImage image = new ImmutableImage(0, 0);
            decodeImage(image, data, 0, filled);
            return image;
        } catch (IllegalArgumentException e) {
            throw new IOException();
        } finally {
            in.close();
        }
    }

    /** White pixels of w by h for a new mutable image. */
    static native void createMutableImage(Image image, int w, int h);

    /** The pixels (and the mask the caller set up) of source copied into a new image of w by h. */
    static native void createImageCopy(Image image, Image source, int w, int h);

    /** The region of source under transform into a new image sized by the caller. */
    static native void createTransformedImage(Image image, Image source, int x, int y, int w, int h,
                                              int transform);

    /** ARGB ints into a new image of w by h, with a mask when processAlpha is set. */
    static native void createRGBImage(Image image, int[] argb, int w, int h, boolean processAlpha);

    /** PNG, GIF, WBMP or JPEG data into a new image, whose size the native stores. */
    static native void decodeImage(Image image, byte[] data, int offset, int length);

    /** A platform icon by name: this platform has none, so the image stays without pixels. */
    static native void createIconImage(Image image, String name);

    /** Releases the pixels (the finalizers of the two image kinds). */
    static native void releaseBuffer(Image image);
}
