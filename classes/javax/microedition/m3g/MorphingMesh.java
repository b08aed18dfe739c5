/*
 * A mesh whose vertices blend a base buffer with weighted morph targets.
 */
package javax.microedition.m3g;

public class MorphingMesh extends Mesh {
    public MorphingMesh(VertexBuffer base, VertexBuffer[] targets, IndexBuffer submesh,
                        Appearance appearance) {
        super(create(base, Engine.getHandles(targets), submesh, appearance));
        registered(MorphingMesh.class);
        Engine.addToXOT(base);
        Engine.addAllToXOT(targets);
        Engine.addToXOT(submesh);
        Engine.addToXOT(appearance);
    }

    public MorphingMesh(VertexBuffer base, VertexBuffer[] targets, IndexBuffer[] submeshes,
                        Appearance[] appearances) {
        super(createMulti(base, Engine.getHandles(targets), Engine.getHandles(submeshes),
                Engine.getHandles(appearances)));
        registered(MorphingMesh.class);
        Engine.addToXOT(base);
        Engine.addAllToXOT(targets);
        Engine.addAllToXOT(submeshes);
        Engine.addAllToXOT(appearances);
    }

    MorphingMesh(int handle, boolean wrapper) {
        super(handle);
    }

    public VertexBuffer getMorphTarget(int index) {
        return (VertexBuffer) Engine.getPeer(getMorphTargetImpl(index));
    }

    public native void finalize();

    public native int getMorphTargetCount();

    public native void getWeights(float[] weights);

    public native void setWeights(float[] weights);

    private static native int create(VertexBuffer base, int[] targets, IndexBuffer submesh,
                                     Appearance appearance);

    private static native int createMulti(VertexBuffer base, int[] targets, int[] submeshes,
                                          int[] appearances);

    private native int getMorphTargetImpl(int index);
}
