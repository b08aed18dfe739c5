/*
 * A screen-aligned image node, scaled or unscaled.
 */
package javax.microedition.m3g;

public class Sprite3D extends Node {
    public Sprite3D(boolean scaled, Image2D image, Appearance appearance) {
        super(create(scaled, image, appearance));
        registered(Sprite3D.class);
        Engine.addToXOT(image);
        Engine.addToXOT(appearance);
    }

    Sprite3D(int handle, boolean wrapper) {
        super(handle);
    }

    public Appearance getAppearance() {
        return (Appearance) Engine.getPeer(getAppearanceImpl());
    }

    public Image2D getImage() {
        return (Image2D) Engine.getPeer(getImageImpl());
    }

    public void setAppearance(Appearance appearance) {
        setAppearanceImpl(appearance);
        Engine.addToXOT(appearance);
    }

    public void setImage(Image2D image) {
        setImageImpl(image);
        Engine.addToXOT(image);
    }

    public native void finalize();

    public native int getCropHeight();

    public native int getCropWidth();

    public native int getCropX();

    public native int getCropY();

    public native boolean isScaled();

    public native void setCrop(int cropX, int cropY, int width, int height);

    private static native int create(boolean scaled, Image2D image, Appearance appearance);

    private native int getAppearanceImpl();

    private native int getImageImpl();

    private native void setAppearanceImpl(Appearance appearance);

    private native void setImageImpl(Image2D image);
}
