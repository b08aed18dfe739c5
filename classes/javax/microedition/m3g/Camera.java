/*
 * A camera node with a generic, parallel or perspective projection.
 */
package javax.microedition.m3g;

public class Camera extends Node {
    public static final int GENERIC = 48;
    public static final int PARALLEL = 49;
    public static final int PERSPECTIVE = 50;

    public Camera() {
        super(create());
        registered(Camera.class);
    }

    Camera(int handle, boolean wrapper) {
        super(handle);
    }

    public int getProjection(float[] params) {
        return getProjectionParams(params);
    }

    public int getProjection(Transform transform) {
        return getProjectionTransform(transform);
    }

    public native void finalize();

    public native void setGeneric(Transform transform);

    public native void setParallel(float fovy, float aspectRatio, float near, float far);

    public native void setPerspective(float fovy, float aspectRatio, float near, float far);

    private static native int create();

    private native int getProjectionParams(float[] params);

    private native int getProjectionTransform(Transform transform);
}
