/*
 * A mesh whose vertices follow the bones of a skeleton group.
 */
package javax.microedition.m3g;

public class SkinnedMesh extends Mesh {
    public SkinnedMesh(VertexBuffer vertices, IndexBuffer submesh, Appearance appearance,
                       Group skeleton) {
        super(create(vertices, submesh, appearance, skeleton));
        registered(SkinnedMesh.class);
        Engine.addToXOT(vertices);
        Engine.addToXOT(submesh);
        Engine.addToXOT(appearance);
        Engine.addToXOT(skeleton);
    }

    public SkinnedMesh(VertexBuffer vertices, IndexBuffer[] submeshes, Appearance[] appearances,
                       Group skeleton) {
        super(createMulti(vertices, Engine.getHandles(submeshes), Engine.getHandles(appearances),
                skeleton));
        registered(SkinnedMesh.class);
        Engine.addToXOT(vertices);
        Engine.addAllToXOT(submeshes);
        Engine.addAllToXOT(appearances);
        Engine.addToXOT(skeleton);
    }

    SkinnedMesh(int handle, boolean wrapper) {
        super(handle);
    }

    public Group getSkeleton() {
        return (Group) Engine.getPeer(getSkeletonImpl());
    }

    public void addTransform(Node bone, int weight, int firstVertex, int numVertices) {
        addTransformImpl(bone, weight, firstVertex, numVertices);
        Engine.addToXOT(bone);
    }

    public native void finalize();

    public native void getBoneTransform(Node bone, Transform transform);

    public native int getBoneVertices(Node bone, int[] indices, float[] weights);

    private static native int create(VertexBuffer vertices, IndexBuffer submesh,
                                     Appearance appearance, Group skeleton);

    private static native int createMulti(VertexBuffer vertices, int[] submeshes,
                                          int[] appearances, Group skeleton);

    private native int getSkeletonImpl();

    private native void addTransformImpl(Node bone, int weight, int firstVertex, int numVertices);
}
