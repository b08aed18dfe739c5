/*
 * The installer's memory measurement ("-memInstall"): how small a heap the compile of the
 * suite being installed still works in. The heap is filled with blocks once to learn its size
 * and what the system itself uses; then blocks are held back in a binary search while the
 * compile is tried again and again. Every finding is a line on the given stream.
 *
 * Our heap grows on demand, so the measurement holds it at a ceiling meanwhile (the heap
 * limit when one is set, else what it holds now and a fixed headroom): without one, filling
 * it would take all the memory of the process, and the compile would get back what the held
 * blocks take. The ceiling the run had is put back at the end.
 */
package com.zelk.ams;

import java.io.PrintStream;

import com.zelk.system.VMRuntime;

final class CompileMemoryMeasurement {
    /** Elements of one block: an object array of 16384 bytes of heap with its header. */
    static final int BLOCK_ELEMENTS = 4092;
    /** Bytes of heap one block takes. */
    static final int BLOCK_BYTES = 16384;
    /** The heap allowed above what it holds when the run has no heap limit. */
    static final int HEADROOM = 8 * 1024 * 1024;

    /** One try of the compile; any Throwable counts as failed. */
    abstract static class Trial {
        abstract void run() throws Exception;
    }

    /** The blocks held back from the compile, chained through their first element. */
    private Object[] reserved;
    private int reservedCount;

    /** No instances outside measure. */
    private CompileMemoryMeasurement() {
    }

    /** Runs the measurement with compile as the step it measures, printing to out. */
    static void measure(Trial compile, PrintStream out) {
        out.println("Preparing for memory efficiency measurements. Please wait.");
        int before = VMRuntime.heapCeiling();
        long held = Runtime.getRuntime().totalMemory();
        long ceiling = before != 0 ? before : Math.min(held + HEADROOM, Integer.MAX_VALUE);
        VMRuntime.setHeapCeiling((int) ceiling);
        CompileMemoryMeasurement m = new CompileMemoryMeasurement();
        try {
            VMRuntime.collectGarbageIfLow(100);
            m.search(compile, out);
        } catch (OutOfMemoryError e) {
            // the held blocks left no room for a line: the measurement gives up, the install
            // goes on with its own compile
            m.reserved = null;
            VMRuntime.collectGarbage();
            out.println("Limited heap size estimation failed.");
            out.println("Memory efficiency measurements done.");
        } finally {
            m.reserved = null;
            m.reservedCount = 0;
            VMRuntime.setHeapCeiling(before);
            // the fill left the heap in block-sized chunks: the compile that follows gets
            // chunks of the sizes it asks for, as it would without the measurement
            VMRuntime.releaseEmptyHeapChunks();
        }
    }

    /** The heap's size and use, the search for the smallest limit, the estimate. */
    private void search(Trial compile, PrintStream out) {
        long total = fillHeap();
        VMRuntime.collectGarbage();
        long free = Runtime.getRuntime().freeMemory();
        int t = (int) (total / BLOCK_BYTES);
        out.println(" - Total memory: " + (long) t * BLOCK_BYTES + " bytes");
        out.println(" - Free memory: " + free + " bytes");
        out.println(" - Memory used by the system: " + (total - free) + " bytes");
        int limit = t;
        int step = (t + 1) / 2;
        int best = 0;
        boolean searching = true;
        while (searching) {
            out.println("Trying to run precompilation with limited heap size of " + (long) limit * BLOCK_BYTES
                    + " bytes...");
            if (passes(compile)) {
                out.println("Precompilation passed.");
                best = limit;
                if (step > 0) {
                    out.println("  allocating " + step + " blocks (" + (long) step * BLOCK_BYTES + " bytes).");
                    int k = reserve(step);
                    if (k < step) {
                        out.println("  only " + k + " blocks (" + (long) k * BLOCK_BYTES + " bytes) could be allocated.");
                    }
                    limit -= k;
                }
            } else {
                out.println("Precompilation failed.");
                if (step > 0) {
                    out.println("  freeing " + step + " blocks (" + (long) step * BLOCK_BYTES + " bytes).");
                    int k = release(step);
                    if (k == 0) {
                        out.println("Cannot free any blocks. Aborting measurements.");
                        break;
                    }
                    if (k < step) {
                        out.println("  only " + k + " blocks (" + (long) k * BLOCK_BYTES + " bytes) could be freed.");
                    }
                    limit += k;
                    if (limit > t) {
                        searching = false;
                    }
                }
            }
            if (step == 0) {
                searching = false;
            } else {
                step = step == 1 ? 0 : (step + 1) / 2;
            }
        }
        if (best > 0) {
            out.println("Estimated limited heap size: " + (long) best * 16 + " Kbytes.");
            out.println("Additional memory consumption for compiling: "
                    + floorKilobytes(free + (long) best * BLOCK_BYTES - total) + " Kbytes.");
        } else {
            out.println("Limited heap size estimation failed.");
        }
        out.println("Memory efficiency measurements done.");
    }

    /**
     * Fills the heap with chained blocks up to its ceiling and returns its size then. The
     * chain is dropped on return, so the collection that follows frees it and the free
     * memory read after it is what the system leaves.
     */
    private static long fillHeap() {
        Object[] head = null;
        try {
            while (true) {
                Object[] b = new Object[BLOCK_ELEMENTS];
                b[0] = head;
                head = b;
            }
        } catch (OutOfMemoryError e) {
            // the heap is full
        }
        long total = Runtime.getRuntime().totalMemory();
        head = null;
        return total;
    }

    /** Whether one compile under the present heap succeeds. */
    private static boolean passes(Trial compile) {
        try {
            compile.run();
            return true;
        } catch (Throwable t) {
            return false;
        }
    }

    /** Holds back up to n more blocks; how many it got. */
    private int reserve(int n) {
        int k = 0;
        try {
            while (k < n) {
                Object[] b = new Object[BLOCK_ELEMENTS];
                b[0] = reserved;
                reserved = b;
                reservedCount++;
                k++;
            }
        } catch (OutOfMemoryError e) {
            // the heap holds no more blocks
        }
        return k;
    }

    /** Gives back up to n held blocks; how many it gave. */
    private int release(int n) {
        int k = 0;
        while (k < n && reserved != null) {
            reserved = (Object[]) reserved[0];
            reservedCount--;
            k++;
        }
        if (k > 0) {
            VMRuntime.collectGarbage();
        }
        return k;
    }

    /** bytes / 1024 rounded down (towards minus infinity). */
    static long floorKilobytes(long bytes) {
        return bytes >= 0 ? bytes / 1024 : -((-bytes + 1023) / 1024);
    }
}
