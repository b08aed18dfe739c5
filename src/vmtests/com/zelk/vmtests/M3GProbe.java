/*
 * The in-VM tests' view of the 3D API's hidden state (handles, the ii flag, Engine's XOT
 * table) and of LCDUI Graphics forms applications cannot make, through test natives that read
 * and write those fields by name, and reach the glue and the kit directly.
 */
package com.zelk.vmtests;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.m3g.Image2D;
import javax.microedition.m3g.Object3D;

final class M3GProbe {
    private M3GProbe() {
    }

    /** Handle slots of the glue. */
    static final int OBJECT3D = 0;
    static final int TRANSFORM = 4;

    /** The engine handle a peer holds, read through the slot's field. */
    static native int handle(Object peer, int slot);

    static int handle(Object3D o) {
        return handle(o, OBJECT3D);
    }

    /** The peer's ii flag (an application subclass instance). */
    static native boolean ii(Object3D o);

    /** Engine.XOT and Engine.XOTlength. */
    static native Object3D[] xot();

    static native int xotLength();

    /** Makes Engine.XOT the first n entries of a. */
    static native void setXot(Object3D[] a, int n);

    /** Engine.cleanPeerTable, and clearing it. */
    static native boolean cleanPeerTable();

    static native void clearCleanPeerTable();

    /** The engine's reference count of a handle (0 for a dead one). */
    static native int refCount(int handle);

    /** The allocation after `after` more succeed fails once in the kit's allocator. */
    static native void failAllocation(int after);

    /** Leaves the exception of an API error number pending; returns the number. */
    static native int throwApiError(int error);

    /** Runs the shared finalizer on o with a handle slot, as o's finalize native would. */
    static native void finalizePeer(Object o, int slot);

    /** Copies an image's colour plane into colour and its alpha plane into alpha (each may be
     *  null; at most the array's length). */
    static native void readPlanes(int handle, short[] colour, byte[] alpha);

    /** The image's dirty box {x1, y1, x2, y2} (then emptied), or null when none is kept or
     *  nothing is dirty. */
    static native int[] takeDirty(Image image);

    /** The argument words of this call's block, as ints. */
    static native int[] wordsOf(int a, float b, int c, float d, int e, float f, int g, float h,
                                Object i);

    /** Makes g draw into another image (null: no surface at all) without telling anyone, as a
     *  rotated screen's Graphics finds a new surface behind it. */
    static native void retarget(Graphics g, Image image);

    /** A file of the host: root 0 the suites' media folder, 1 the kit's rendered goldens; null
     *  when it cannot be read. */
    static native byte[] hostFile(int root, String name);

    /** Image2D's pixel-setting native itself, on any region: the block has its layout (the
     *  image where the receiver goes). */
    static native void setPixels(Image2D image, int[] argb, int x, int y, int width, int height,
                                 boolean mutable);

    /** Marks g as the screen's Graphics. */
    static native void markScreen(Graphics g);
}
