/*
 * Per-vertex values (positions, normals, colours, texture coordinates) held by the engine.
 */
package javax.microedition.m3g;

public class VertexArray extends Object3D {
    public VertexArray(int numVertices, int numComponents, int componentSize) {
        super(create(numVertices, numComponents, componentSize));
        registered(VertexArray.class);
    }

    VertexArray(int handle, boolean wrapper) {
        super(handle);
    }

    public void get(int firstVertex, int numVertices, short[] values) {
        getShorts(firstVertex, numVertices, values);
    }

    public void set(int firstVertex, int numVertices, short[] values) {
        setShorts(firstVertex, numVertices, values);
    }

    public void get(int firstVertex, int numVertices, byte[] values) {
        getBytes(firstVertex, numVertices, values);
    }

    public void set(int firstVertex, int numVertices, byte[] values) {
        setBytes(firstVertex, numVertices, values);
    }

    public native void finalize();

    public native int getComponentCount();

    public native int getComponentType();

    public native int getVertexCount();

    private static native int create(int numVertices, int numComponents, int componentSize);

    private native void getShorts(int first, int count, short[] values);

    private native void setShorts(int first, int count, short[] values);

    private native void getBytes(int first, int count, byte[] values);

    private native void setBytes(int first, int count, byte[] values);
}
