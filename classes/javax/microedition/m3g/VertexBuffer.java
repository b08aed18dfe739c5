/*
 * The vertex arrays of a mesh with their scales and biases.
 */
package javax.microedition.m3g;

public class VertexBuffer extends Object3D {
    public VertexBuffer() {
        super(create());
        registered(VertexBuffer.class);
    }

    VertexBuffer(int handle, boolean wrapper) {
        super(handle);
    }

    public VertexArray getPositions(float[] scaleBias) {
        return (VertexArray) Engine.getPeer(getPositionsImpl(scaleBias));
    }

    public VertexArray getNormals() {
        return (VertexArray) Engine.getPeer(getNormalsImpl());
    }

    public VertexArray getColors() {
        return (VertexArray) Engine.getPeer(getColorsImpl());
    }

    public VertexArray getTexCoords(int index, float[] scaleBias) {
        return (VertexArray) Engine.getPeer(getTexCoordsImpl(index, scaleBias));
    }

    public void setPositions(VertexArray positions, float scale, float[] bias) {
        setPositionsImpl(positions, scale, bias);
        Engine.addToXOT(positions);
    }

    public void setNormals(VertexArray normals) {
        setNormalsImpl(normals);
        Engine.addToXOT(normals);
    }

    public void setColors(VertexArray colors) {
        setColorsImpl(colors);
        Engine.addToXOT(colors);
    }

    public void setTexCoords(int index, VertexArray coords, float scale, float[] bias) {
        setTexCoordsImpl(index, coords, scale, bias);
        Engine.addToXOT(coords);
    }

    public native void finalize();

    public native int getDefaultColor();

    public native int getVertexCount();

    public native void setDefaultColor(int argb);

    private static native int create();

    private native int getPositionsImpl(float[] scaleBias);

    private native int getNormalsImpl();

    private native int getColorsImpl();

    private native int getTexCoordsImpl(int index, float[] scaleBias);

    private native void setPositionsImpl(VertexArray positions, float scale, float[] bias);

    private native void setNormalsImpl(VertexArray normals);

    private native void setColorsImpl(VertexArray colors);

    private native void setTexCoordsImpl(int index, VertexArray coords, float scale, float[] bias);
}
