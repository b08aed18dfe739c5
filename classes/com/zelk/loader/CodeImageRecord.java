/*
 * The code image the VM runs now: its number (under which its stack-map tables are known to
 * the collector), the arrays its code needs alive, and the code blocks it owns. One image is
 * registered at a time: a new compile or load replaces the previous one, whose classes the
 * compiler has already forgotten, and its blocks go back for reuse; the blocks of the last
 * one go back when the VM shuts down.
 */
package com.zelk.loader;

public final class CodeImageRecord {
    /** The image number. */
    final int imageNumber;
    /** Arrays the image's code refers to (long Strings, statics), or null. */
    final Object[] keepAlive;
    /** The blocks holding the image's code, or null. */
    final CodeBlockArray blocks;

    private static CodeImageRecord registered;

    /** A record of one image. */
    private CodeImageRecord(int imageNumber, Object[] keepAlive, CodeBlockArray blocks) {
        this.imageNumber = imageNumber;
        this.keepAlive = keepAlive;
        this.blocks = blocks;
    }

    /**
     * Makes a record of the image the current one; the blocks of the record it replaces are
     * released unless the new image owns them too.
     */
    public static synchronized void register(int number, Object[] keepAlive, CodeBlockArray blocks) {
        CodeImageRecord old = registered;
        registered = new CodeImageRecord(number, keepAlive, blocks);
        if (old != null && old.blocks != null && old.blocks != blocks) {
            old.blocks.release();
        }
    }

    /** The current image's number; a record with a fresh number and no blocks when none. */
    public static synchronized int currentImageNumber() {
        if (registered == null) {
            registered = new CodeImageRecord(DeviceCodeHeap.nextImageNumber(), null, null);
        }
        return registered.imageNumber;
    }

    /**
     * Gives the current image's blocks back (the VM calls this when it shuts down, and a new
     * image does before it takes blocks of its own); the record stays, without blocks.
     */
    public static synchronized void releaseCodeBlocks() {
        CodeImageRecord r = registered;
        if (r != null && r.blocks != null) {
            r.blocks.release();
            registered = new CodeImageRecord(r.imageNumber, r.keepAlive, null);
        }
    }
}
