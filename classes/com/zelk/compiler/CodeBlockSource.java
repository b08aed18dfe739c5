/*
 * Where the in-memory code space takes its code blocks: pinned arrays that never move and
 * stay owned until their owner gives them back. The device's block table supplies them;
 * tests use small stand-ins.
 */
package com.zelk.compiler;

public interface CodeBlockSource {
    /**
     * A pinned code array (CodeHeap.newCodeBytes) with size bytes of code from CodeHeap.CODE_INDEX
     * on, rounded up to whole pages; null when no more blocks are handed out.
     */
    byte[] takeBlock(int size);
}
