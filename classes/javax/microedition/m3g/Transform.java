/*
 * A 4x4 matrix held by the engine; not an Object3D, but registered in the peer table.
 */
package javax.microedition.m3g;

import com.zelk.system.Finalizable;

public class Transform implements Finalizable {
    int vidizeDizovo;

    static {
        Engine.touchEngine();
        Engine.cacheFID(Transform.class, Engine.TRANSFORM_FID);
    }

    public Transform() {
        vidizeDizovo = create();
        Engine.registerPeer(vidizeDizovo, this);
    }

    public Transform(Transform transform) {
        vidizeDizovo = createCopy(transform);
        Engine.registerPeer(vidizeDizovo, this);
    }

    Transform(int handle) {
        vidizeDizovo = handle;
    }

    public void set(float[] matrix) {
        setMatrix(matrix);
    }

    public void set(Transform transform) {
        setImpl(transform);
    }

    public void transform(float[] vectors) {
        transformVectors(vectors);
    }

    public native void finalize();

    public native void get(float[] matrix);

    public native void invert();

    public native void postMultiply(Transform transform);

    public native void postRotate(float angle, float ax, float ay, float az);

    public native void postRotateQuat(float qx, float qy, float qz, float qw);

    public native void postScale(float sx, float sy, float sz);

    public native void postTranslate(float tx, float ty, float tz);

    public native void setIdentity();

    public native void transform(VertexArray in, float[] out, boolean w);

    public native void transpose();

    private static native int create();

    private static native int createCopy(Transform transform);

    private native void setMatrix(float[] matrix);

    private native void setImpl(Transform transform);

    private native void transformVectors(float[] vectors);
}
