/*
 * Reads a stack-map table the way the collector does: finds the entry of a return address by
 * binary search and decodes its map (inline, stored words, or a delta over the preceding
 * entry's map). Used by the tests to check the tables the writers produce.
 */
package com.zelk.compiler;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;

final class StackMapDecoder {
    final int codeStart;
    final int next;
    final int covered;
    final int count;
    final int longest;
    final int[] entries;
    final int[] maps;

    /** Parses a table from its little-endian bytes. */
    StackMapDecoder(byte[] table) {
        ByteBuffer b = ByteBuffer.wrap(table).order(ByteOrder.LITTLE_ENDIAN);
        codeStart = b.getInt();
        next = b.getInt();
        covered = b.getInt();
        count = b.getInt();
        longest = b.getInt();
        entries = new int[count];
        for (int i = 0; i < count; i++) {
            entries[i] = b.getInt();
        }
        maps = new int[b.remaining() / 4];
        for (int i = 0; i < maps.length; i++) {
            maps[i] = b.getInt();
        }
    }

    /** True when the table covers the return address pc. */
    boolean covers(int pc) {
        return pc - codeStart >= 0 && pc - codeStart < covered;
    }

    /** The map words (longest words, bit 31 cleared) for the return address pc. */
    int[] lookup(int pc) {
        int key = (pc - codeStart) >> 2;
        int lo = 0;
        int hi = count - 1;
        int found = -1;
        while (lo <= hi) {
            int mid = (lo + hi) >>> 1;
            if ((entries[mid] & 0xFFFFF) <= key) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (found < 0) {
            throw new IllegalArgumentException("no entry for " + Integer.toHexString(pc));
        }
        int[] result = new int[Math.max(longest, 3)];
        apply(found, result);
        int[] out = new int[longest];
        for (int i = 0; i < longest; i++) {
            out[i] = result[i] & 0x7FFFFFFF;
        }
        return out;
    }

    /** Exclusive-ors the map of entry i (and, for a delta, its predecessors) into result. */
    private void apply(int i, int[] result) {
        int e = entries[i];
        if ((e & 0x100000) != 0) {
            int w = e >>> 21;
            int k = 0;
            do {
                result[k++] ^= maps[w] & 0x7FFFFFFF;
            } while ((maps[w++] & 0x80000000) != 0);
        } else if ((e & 0x200000) != 0) {
            int value = (e >>> 21) & 0x1F;
            int p = e >>> 26;
            for (int bit = 0; bit < 5; bit++) {
                if ((value & 1 << bit) != 0) {
                    result[(p + bit) / 31] ^= 1 << ((p + bit) % 31);
                }
            }
            if (i > 0) {
                apply(i - 1, result);
            }
        } else {
            result[0] ^= e >>> 22;
        }
    }
}
