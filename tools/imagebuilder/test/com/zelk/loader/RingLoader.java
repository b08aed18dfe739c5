/*
 * The loader's checks and relocation for the ring tests, keeping every relocated block so a
 * test can read back the words the loader placed and where it placed them.
 */
package com.zelk.loader;

import com.zelk.compiler.ImageBuilder;

/** The loader's checks and relocation, keeping every relocated block. */
final class RingLoader extends CodeImageFuzz.Checks {
    private static final int BASE = ImageBuilder.CODE_BASE;
    private static final int BLOCK = ImageBuilder.BLOCK_SIZE;

    /** The relocated word at an image address. */
    int word(int image) {
        byte[] b = blocks[(image - BASE) / BLOCK];
        int i = image & (BLOCK - 1);
        return (b[i] & 0xFF) | (b[i + 1] & 0xFF) << 8 | (b[i + 2] & 0xFF) << 16 | b[i + 3] << 24;
    }

    /** The memory address an image address was placed at. */
    int memory(int image) {
        return blockAddresses[(image - BASE) / BLOCK] + (image & (BLOCK - 1));
    }
}
