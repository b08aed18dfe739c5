/*
 * How the colour and depth buffers are cleared: a colour, an optional image with crop.
 */
package javax.microedition.m3g;

public class Background extends Object3D {
    public static final int BORDER = 32;
    public static final int REPEAT = 33;

    public Background() {
        super(create());
        registered(Background.class);
    }

    Background(int handle, boolean wrapper) {
        super(handle);
    }

    public Image2D getImage() {
        return (Image2D) Engine.getPeer(getImageImpl());
    }

    public void setImage(Image2D image) {
        setImageImpl(image);
        Engine.addToXOT(image);
    }

    public native void finalize();

    public native int getColor();

    public native int getCropHeight();

    public native int getCropWidth();

    public native int getCropX();

    public native int getCropY();

    public native int getImageModeX();

    public native int getImageModeY();

    public native boolean isColorClearEnabled();

    public native boolean isDepthClearEnabled();

    public native void setColor(int argb);

    public native void setColorClearEnable(boolean enable);

    public native void setCrop(int cropX, int cropY, int width, int height);

    public native void setDepthClearEnable(boolean enable);

    public native void setImageMode(int modeX, int modeY);

    private static native int create();

    private native int getImageImpl();

    private native void setImageImpl(Image2D image);
}
