/*
 * The rendering attributes of a submesh or sprite.
 */
package javax.microedition.m3g;

public class Appearance extends Object3D {
    public Appearance() {
        super(create());
        registered(Appearance.class);
    }

    Appearance(int handle, boolean wrapper) {
        super(handle);
    }

    public Material getMaterial() {
        return (Material) Engine.getPeer(getMaterialImpl());
    }

    public Fog getFog() {
        return (Fog) Engine.getPeer(getFogImpl());
    }

    public CompositingMode getCompositingMode() {
        return (CompositingMode) Engine.getPeer(getCompositingModeImpl());
    }

    public PolygonMode getPolygonMode() {
        return (PolygonMode) Engine.getPeer(getPolygonModeImpl());
    }

    public Texture2D getTexture(int index) {
        return (Texture2D) Engine.getPeer(getTextureImpl(index));
    }

    public void setMaterial(Material material) {
        setMaterialImpl(material);
        Engine.addToXOT(material);
    }

    public void setFog(Fog fog) {
        setFogImpl(fog);
        Engine.addToXOT(fog);
    }

    public void setCompositingMode(CompositingMode mode) {
        setCompositingModeImpl(mode);
        Engine.addToXOT(mode);
    }

    public void setPolygonMode(PolygonMode mode) {
        setPolygonModeImpl(mode);
        Engine.addToXOT(mode);
    }

    public void setTexture(int index, Texture2D texture) {
        setTextureImpl(index, texture);
        Engine.addToXOT(texture);
    }

    public native void finalize();

    public native int getLayer();

    public native void setLayer(int layer);

    private static native int create();

    private native int getCompositingModeImpl();

    private native int getFogImpl();

    private native int getMaterialImpl();

    private native int getPolygonModeImpl();

    private native int getTextureImpl(int index);

    private native void setCompositingModeImpl(CompositingMode mode);

    private native void setFogImpl(Fog fog);

    private native void setMaterialImpl(Material material);

    private native void setPolygonModeImpl(PolygonMode mode);

    private native void setTextureImpl(int index, Texture2D texture);
}
