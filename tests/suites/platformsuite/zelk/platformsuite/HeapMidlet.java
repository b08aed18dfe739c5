/*
 * A MIDlet of the platform end-to-end runs that keeps allocating: 64 KB blocks held in a
 * chain until the heap runs out (or 32 MB are held, more than any heap of the device may
 * have), then drops them and allocates again, each step on the console.
 */
package zelk.platformsuite;

import javax.microedition.midlet.MIDlet;

public class HeapMidlet extends MIDlet {
    /** The size of one block. */
    static final int BLOCK = 64 * 1024;
    /** The most the MIDlet holds before it gives up waiting for OutOfMemoryError. */
    static final int MOST_KB = 32 * 1024;

    protected void startApp() {
        Object[] chain = null;
        int kb = 0;
        boolean ranOut = false;
        try {
            while (kb < MOST_KB) {
                Object[] link = new Object[2];
                link[0] = new byte[BLOCK];
                link[1] = chain;
                chain = link;
                kb += BLOCK / 1024;
            }
        } catch (OutOfMemoryError e) {
            ranOut = true;
        }
        long total = Runtime.getRuntime().totalMemory();
        chain = null;
        System.out.println("heap: " + (ranOut ? "out of memory" : "no OutOfMemoryError") + " after " + kb
            + " KB, total " + total);
        System.gc();
        byte[] again = new byte[BLOCK];
        again[BLOCK - 1] = 1;
        System.out.println("heap: goes on with " + again.length + " bytes, free " + Runtime.getRuntime().freeMemory());
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
