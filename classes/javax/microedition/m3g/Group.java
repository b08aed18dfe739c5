/*
 * A node with children; picking starts here.
 */
package javax.microedition.m3g;

public class Group extends Node {
    public Group() {
        super(create());
        registered(Group.class);
    }

    Group(int handle, boolean wrapper) {
        super(handle);
    }

    /** For World: its own constructor registers. */
    Group(int handle) {
        super(handle);
    }

    public Node getChild(int index) {
        return (Node) Engine.getPeer(getChildImpl(index));
    }

    public void addChild(Node child) {
        addChildImpl(child);
        Engine.addToXOT(child);
    }

    public boolean pick(int scope, float ox, float oy, float oz, float dx, float dy, float dz,
                        RayIntersection ri) {
        return pickRay(scope, ox, oy, oz, dx, dy, dz, ri);
    }

    public boolean pick(int scope, float x, float y, Camera camera, RayIntersection ri) {
        return pickCamera(scope, x, y, camera, ri);
    }

    public native void finalize();

    public native int getChildCount();

    public native void removeChild(Node child);

    private static native int create();

    private native int getChildImpl(int index);

    private native void addChildImpl(Node child);

    private native boolean pickRay(int scope, float ox, float oy, float oz, float dx, float dy,
                                   float dz, RayIntersection ri);

    private native boolean pickCamera(int scope, float x, float y, Camera camera, RayIntersection ri);
}
