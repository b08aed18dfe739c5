/*
 * Every image the factories make except createImage(width, height). extraData is the
 * natives' per-pixel side data: a copy shares it, a transformed copy gets its own.
 */
package javax.microedition.lcdui;

import com.zelk.system.Finalizable;

final class ImmutableImage extends Image implements Finalizable {
    byte[] extraData;

    /** An image without pixels of the given size (the natives fill in the rest). */
    ImmutableImage(int w, int h) {
        width = w;
        height = h;
    }

    public void finalize() {
        releaseBuffer(this);
    }
}
