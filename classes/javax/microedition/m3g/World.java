/*
 * The top-level group of a scene, with its active camera and background.
 */
package javax.microedition.m3g;

public class World extends Group {
    public World() {
        super(create());
        registered(World.class);
    }

    World(int handle, boolean wrapper) {
        super(handle);
    }

    public Camera getActiveCamera() {
        return (Camera) Engine.getPeer(getActiveCameraImpl());
    }

    public Background getBackground() {
        return (Background) Engine.getPeer(getBackgroundImpl());
    }

    public void setActiveCamera(Camera camera) {
        setActiveCameraImpl(camera);
        Engine.addToXOT(camera);
    }

    public void setBackground(Background background) {
        setBackgroundImpl(background);
        Engine.addToXOT(background);
    }

    public native void finalize();

    private static native int create();

    private native int getActiveCameraImpl();

    private native int getBackgroundImpl();

    private native void setActiveCameraImpl(Camera camera);

    private native void setBackgroundImpl(Background background);
}
