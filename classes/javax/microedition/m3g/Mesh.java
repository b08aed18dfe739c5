/*
 * A node of geometry: one vertex buffer and submeshes of index buffers with appearances.
 */
package javax.microedition.m3g;

public class Mesh extends Node {
    public Mesh(VertexBuffer vertices, IndexBuffer submesh, Appearance appearance) {
        super(create(vertices, submesh, appearance));
        registered(Mesh.class);
        Engine.addToXOT(vertices);
        Engine.addToXOT(submesh);
        Engine.addToXOT(appearance);
    }

    public Mesh(VertexBuffer vertices, IndexBuffer[] submeshes, Appearance[] appearances) {
        super(createMulti(vertices, Engine.getHandles(submeshes), Engine.getHandles(appearances)));
        registered(Mesh.class);
        Engine.addToXOT(vertices);
        Engine.addAllToXOT(submeshes);
        Engine.addAllToXOT(appearances);
    }

    Mesh(int handle, boolean wrapper) {
        super(handle);
    }

    /** For the subclasses: their own constructors register. */
    Mesh(int handle) {
        super(handle);
    }

    public VertexBuffer getVertexBuffer() {
        return (VertexBuffer) Engine.getPeer(getVertexBufferImpl());
    }

    public IndexBuffer getIndexBuffer(int index) {
        return (IndexBuffer) Engine.getPeer(getIndexBufferImpl(index));
    }

    public Appearance getAppearance(int index) {
        return (Appearance) Engine.getPeer(getAppearanceImpl(index));
    }

    public void setAppearance(int index, Appearance appearance) {
        setAppearanceImpl(index, appearance);
        Engine.addToXOT(appearance);
    }

    public native void finalize();

    public native int getSubmeshCount();

    private static native int create(VertexBuffer vertices, IndexBuffer submesh, Appearance appearance);

    private static native int createMulti(VertexBuffer vertices, int[] submeshes, int[] appearances);

    private native int getVertexBufferImpl();

    private native int getIndexBufferImpl(int index);

    private native int getAppearanceImpl(int index);

    private native void setAppearanceImpl(int index, Appearance appearance);
}
