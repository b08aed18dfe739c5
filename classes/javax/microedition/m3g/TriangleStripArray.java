/*
 * Triangle strips with implicit (consecutive) or explicit indices.
 */
package javax.microedition.m3g;

public class TriangleStripArray extends IndexBuffer {
    public TriangleStripArray(int firstIndex, int[] stripLengths) {
        super(createImplicit(firstIndex, stripLengths));
        registered(TriangleStripArray.class);
    }

    public TriangleStripArray(int[] indices, int[] stripLengths) {
        super(createExplicit(indices, stripLengths));
        registered(TriangleStripArray.class);
    }

    TriangleStripArray(int handle, boolean wrapper) {
        super(handle);
    }

    public int getIndexCount() {
        return getIndexCountImpl();
    }

    public void getIndices(int[] indices) {
        getIndicesImpl(indices);
    }

    public native void finalize();

    private static native int createImplicit(int firstIndex, int[] stripLengths);

    private static native int createExplicit(int[] indices, int[] stripLengths);
}
