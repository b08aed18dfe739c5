/*
 * The image of createImage(width, height): drawable through a new Graphics on every call.
 */
package javax.microedition.lcdui;

import com.zelk.system.Finalizable;

final class MutableImage extends Image implements Finalizable {
    /** An image of the given size whose white pixels the native allocates. */
    MutableImage(int w, int h) {
        width = w;
        height = h;
    }

    public Graphics getGraphics() {
        return new ImageGraphics(this);
    }

    public boolean isMutable() {
        return true;
    }

    public void finalize() {
        releaseBuffer(this);
    }
}
