/*
 * The result of a pick: the node hit, the distance, the normal and texture coordinates.
 */
package javax.microedition.m3g;

import com.zelk.system.Finalizable;

public class RayIntersection implements Finalizable {
    int vidizeDizovo;

    static {
        Engine.touchEngine();
        Engine.cacheFID(RayIntersection.class, Engine.RAYINTERSECTION_FID);
    }

    public RayIntersection() {
        vidizeDizovo = create();
        Engine.registerPeer(vidizeDizovo, this);
    }

    RayIntersection(int handle) {
        vidizeDizovo = handle;
    }

    public Node getIntersected() {
        return (Node) Engine.getPeer(getIntersectedImpl());
    }

    public native void finalize();

    public native float getDistance();

    public native float getNormalX();

    public native float getNormalY();

    public native float getNormalZ();

    public native void getRay(float[] ray);

    public native int getSubmeshIndex();

    public native float getTextureS(int index);

    public native float getTextureT(int index);

    private static native int create();

    private native int getIntersectedImpl();
}
