/*
 * The base of the index buffers; its package natives serve every subclass.
 */
package javax.microedition.m3g;

public abstract class IndexBuffer extends Object3D {
    IndexBuffer(int handle) {
        super(handle);
    }

    public abstract int getIndexCount();

    public abstract void getIndices(int[] indices);

    native int getIndexCountImpl();

    native void getIndicesImpl(int[] indices);
}
