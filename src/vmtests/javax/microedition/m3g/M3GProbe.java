/*
 * The in-VM tests' view of the 3D API's package state (handles, the XOT table, the ii flag)
 * and the test natives that reach the glue and the kit directly.
 */
package javax.microedition.m3g;

public final class M3GProbe {
    private M3GProbe() {
    }

    /** The engine handle of a peer. */
    public static int handle(Object3D o) {
        return o.vidizeDizovo;
    }

    /** The engine handle of a Transform. */
    public static int handle(Transform t) {
        return t.vidizeDizovo;
    }

    public static boolean ii(Object3D o) {
        return o.ii;
    }

    public static Object3D[] xot() {
        return Engine.XOT;
    }

    public static int xotLength() {
        return Engine.XOTlength;
    }

    /** Makes XOT the first n entries of a (the previous table is the caller's to restore). */
    public static void setXot(Object3D[] a, int n) {
        Engine.XOT = a;
        Engine.XOTlength = n;
    }

    public static boolean cleanPeerTable() {
        return Engine.cleanPeerTable;
    }

    public static void clearCleanPeerTable() {
        Engine.cleanPeerTable = false;
    }

    /** Whether the peer table holds an entry for the handle, dead or alive. */
    public static boolean tableHasEntry(int handle) {
        return Engine.peerTable.containsKey(new PeerKey(handle));
    }

    /** The engine's reference count of a handle (0 for a dead one). */
    public static native int refCount(int handle);

    /** The allocation after `after` more succeed fails once in the kit's allocator. */
    public static native void failAllocation(int after);

    /** Leaves the exception of an API error number pending; returns the number. */
    public static native int throwApiError(int error);

    /** Runs the shared finalizer on o with a handle slot, as o's finalize native would. */
    public static native void finalizePeer(Object o, int slot);

    /** Copies an image's colour plane into colour and its alpha plane into alpha (each may be
     * null; at most the array's length). */
    public static native void readPlanes(int handle, short[] colour, byte[] alpha);

    /** The display's dirty box {x1, y1, x2, y2} (then emptied), or null when nothing is dirty. */
    public static native int[] takeDirty();

    /** The argument words the last probe call saw: its block as an int array of n words. */
    public static native int[] wordsOf(int a, float b, int c, float d, int e, float f, int g,
                                       float h, Object i);
}
