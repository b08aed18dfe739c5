/*
 * The base of the scene-graph nodes: parent, alignment, alpha factor, scope and enables.
 */
package javax.microedition.m3g;

public abstract class Node extends Transformable {
    public static final int NONE = 144;
    public static final int ORIGIN = 145;
    public static final int X_AXIS = 146;
    public static final int Y_AXIS = 147;
    public static final int Z_AXIS = 148;

    Node(int handle) {
        super(handle);
    }

    public Node getParent() {
        return (Node) Engine.getPeer(getParentImpl());
    }

    public Node getAlignmentReference(int axis) {
        return (Node) Engine.getPeer(getAlignmentReferenceImpl(axis));
    }

    public void setAlignment(Node zRef, int zTarget, Node yRef, int yTarget) {
        setAlignmentImpl(zRef, zTarget, yRef, yTarget);
        Engine.addToXOT(zRef);
        Engine.addToXOT(yRef);
    }

    public final native void align(Node reference);

    public native int getAlignmentTarget(int axis);

    public native float getAlphaFactor();

    public native int getScope();

    public native boolean getTransformTo(Node target, Transform transform);

    public native boolean isPickingEnabled();

    public native boolean isRenderingEnabled();

    public native void setAlphaFactor(float alphaFactor);

    public native void setPickingEnable(boolean enable);

    public native void setRenderingEnable(boolean enable);

    public native void setScope(int scope);

    private native int getParentImpl();

    private native int getAlignmentReferenceImpl(int axis);

    private native void setAlignmentImpl(Node zRef, int zTarget, Node yRef, int yTarget);
}
