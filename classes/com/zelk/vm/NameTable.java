/*
 * A table of names (method names, field names or signature code strings) that hands out
 * 16-bit keys. The image part holds the names of the class image: key = (bucket << shift) | k,
 * k the 1-based position in the bucket. The dynamic part holds names added later, in 128
 * blocks: key = 0x8000 | (block << 8) | k. Both parts store entries as a base-128 length
 * (last group with bit 7 set) followed by the bytes, and end each bucket or block with 0.
 * While the image part is open (on the host, where the image builder decides the image
 * keys) new names go into it; once sealed, new names go into the dynamic part.
 */
package com.zelk.vm;

public final class NameTable {
    /** Raised names: a full bucket or block, which the key format cannot address. */
    public static final String FULL_MESSAGE = "name table full: ";
    private static final int BLOCKS = 128;
    private static final int DYNAMIC_BIT = 0x8000;
    private static final int MAX_DYNAMIC_POSITION = 255;

    private final int shift;
    private final int bucketMask;
    private final int positionMask;
    private final byte[][] image;
    private final int[] imageLength;
    private final byte[][] dynamic = new byte[BLOCKS][];
    private final int[] dynamicLength = new int[BLOCKS];
    private boolean sealed;

    /** Makes an empty table with the given key shift and bucket count (a power of two). */
    public NameTable(int shift, int buckets) {
        this.shift = shift;
        this.bucketMask = buckets - 1;
        this.positionMask = (1 << shift) - 1;
        this.image = new byte[buckets][];
        this.imageLength = new int[buckets];
    }

    /** The table of method names: shift 3, 4096 buckets. */
    public static NameTable forMethodNames() {
        return new NameTable(3, 4096);
    }

    /** The table of field names: shift 3, 4096 buckets. */
    public static NameTable forFieldNames() {
        return new NameTable(3, 4096);
    }

    /** The table of signatures: shift 4, 2048 buckets. */
    public static NameTable forSignatures() {
        return new NameTable(4, 2048);
    }

    /** h = h * 31 + b over the unsigned bytes, from 0. */
    public static int hash(byte[] b, int off, int len) {
        int h = 0;
        for (int i = 0; i < len; i++) {
            h = h * 31 + (b[off + i] & 0xff);
        }
        return h;
    }

    /** The dynamic block of a hash: h & 0x7f, shifted right while it falls in 0x70..0x7f. */
    public static int dynamicBlock(int h) {
        int block = h & 0x7f;
        while (block >= 0x70) {
            h >>>= 1;
            block = h & 0x7f;
        }
        return block;
    }

    /** From now on new names go to the dynamic part; the image keys are final. */
    public void seal() {
        sealed = true;
    }

    /** Forgets the dynamic part. */
    public void clearDynamic() {
        for (int i = 0; i < BLOCKS; i++) {
            dynamic[i] = null;
            dynamicLength[i] = 0;
        }
    }

    /** The key of a name: looked up in the image part, then the dynamic part; added when asked (else 0). */
    public int intern(byte[] b, int off, int len, boolean add) {
        int h = hash(b, off, len);
        int bucket = h & bucketMask;
        int k = find(image[bucket], imageLength[bucket], b, off, len);
        if (k > 0) {
            return (bucket << shift) | k;
        }
        int block = dynamicBlock(h);
        int d = find(dynamic[block], dynamicLength[block], b, off, len);
        if (d > 0) {
            return DYNAMIC_BIT | (block << 8) | d;
        }
        if (!add) {
            return 0;
        }
        if (!sealed) {
            int count = -find(image[bucket], imageLength[bucket], b, off, -1);
            if (count >= positionMask) {
                throw new Error(FULL_MESSAGE + "bucket " + bucket + " holds " + count + " names");
            }
            image[bucket] = append(image[bucket], imageLength[bucket], b, off, len);
            imageLength[bucket] = entryEnd(image[bucket]);
            return (bucket << shift) | (count + 1);
        }
        int count = -find(dynamic[block], dynamicLength[block], b, off, -1);
        if (count >= MAX_DYNAMIC_POSITION) {
            throw new Error(FULL_MESSAGE + "block " + block + " holds " + count + " names");
        }
        dynamic[block] = append(dynamic[block], dynamicLength[block], b, off, len);
        dynamicLength[block] = entryEnd(dynamic[block]);
        return DYNAMIC_BIT | (block << 8) | (count + 1);
    }

    /** Convenience: the key of a String's UTF-8 bytes. */
    public int intern(String s, boolean add) {
        byte[] b = utf8(s);
        return intern(b, 0, b.length, add);
    }

    /** Copies the bytes of a key's name into dst (when it is large enough) and returns the length, or -1. */
    public int getBytes(int key, byte[] dst) {
        byte[] area;
        int k;
        if ((key & DYNAMIC_BIT) != 0) {
            int block = (key >> 8) & 0x7f;
            area = dynamic[block];
            k = key & 0xff;
        } else {
            int bucket = (key >> shift) & bucketMask;
            area = image[bucket];
            k = key & positionMask;
        }
        if (area == null || k == 0) {
            return -1;
        }
        int p = 0;
        for (int i = 1; ; i++) {
            int[] lenPos = readLength(area, p);
            if (lenPos == null) {
                return -1;
            }
            int len = lenPos[0];
            int start = lenPos[1];
            if (i == k) {
                if (dst != null && dst.length >= len) {
                    System.arraycopy(area, start, dst, 0, len);
                }
                return len;
            }
            p = start + len;
        }
    }

    /** The bytes of a key's name, or null for an unknown key. */
    public byte[] bytesOf(int key) {
        int len = getBytes(key, null);
        if (len < 0) {
            return null;
        }
        byte[] b = new byte[len];
        getBytes(key, b);
        return b;
    }

    /** The name of a key decoded from UTF-8, or null. */
    public String getString(int key) {
        byte[] b = bytesOf(key);
        return b == null ? null : fromUtf8(b);
    }

    /** The image bucket's bytes with its terminating 0 (for writing the image), or a single 0. */
    public byte[] imageBucket(int bucket) {
        byte[] out = new byte[imageLength[bucket] + 1];
        if (image[bucket] != null) {
            System.arraycopy(image[bucket], 0, out, 0, imageLength[bucket]);
        }
        return out;
    }

    /** The number of image buckets. */
    public int bucketCount() {
        return bucketMask + 1;
    }

    /** The key shift. */
    public int shift() {
        return shift;
    }

    /** Position (1-based) of the name in an entry area, or minus the number of entries when absent. */
    private static int find(byte[] area, int areaLength, byte[] b, int off, int len) {
        if (area == null) {
            return 0;
        }
        int p = 0;
        int count = 0;
        while (p < areaLength) {
            int[] lenPos = readLength(area, p);
            if (lenPos == null) {
                break;
            }
            count++;
            int n = lenPos[0];
            int start = lenPos[1];
            if (n == len && same(area, start, b, off, len)) {
                return count;
            }
            p = start + n;
        }
        return -count;
    }

    /** Reads an entry length at p: {length, start of bytes}, or null at the terminating 0. */
    private static int[] readLength(byte[] area, int p) {
        if (p >= area.length || area[p] == 0) {
            return null;
        }
        int n = 0;
        while (true) {
            int g = area[p++] & 0xff;
            n = (n << 7) | (g & 0x7f);
            if ((g & 0x80) != 0) {
                break;
            }
        }
        return new int[] {n, p};
    }

    /** Compares two byte ranges. */
    private static boolean same(byte[] a, int ai, byte[] b, int bi, int len) {
        for (int i = 0; i < len; i++) {
            if (a[ai + i] != b[bi + i]) {
                return false;
            }
        }
        return true;
    }

    /** Appends one entry and a terminator to an area of the given used length; grows by doubling from 16. */
    private static byte[] append(byte[] area, int used, byte[] b, int off, int len) {
        int groups = 1;
        for (int v = len >>> 7; v != 0; v >>>= 7) {
            groups++;
        }
        int need = used + groups + len + 1;
        int cap = area == null ? 16 : area.length;
        while (cap < need) {
            cap *= 2;
        }
        byte[] out = new byte[cap];
        if (area != null) {
            System.arraycopy(area, 0, out, 0, used);
        }
        int p = used;
        for (int g = groups - 1; g >= 0; g--) {
            int bits = (len >>> (7 * g)) & 0x7f;
            out[p++] = (byte) (g == 0 ? bits | 0x80 : bits);
        }
        System.arraycopy(b, off, out, p, len);
        out[p + len] = 0;
        return out;
    }

    /** The used length of an area: up to its terminating 0. */
    private static int entryEnd(byte[] area) {
        int p = 0;
        while (true) {
            int[] lenPos = readLength(area, p);
            if (lenPos == null) {
                return p;
            }
            p = lenPos[1] + lenPos[0];
        }
    }

    /** Encodes a String as UTF-8 (modified form for character 0). */
    public static byte[] utf8(String s) {
        return ModifiedUtf8.encode(s);
    }

    /** Decodes UTF-8 bytes (lenient: names in the table were checked when added). */
    public static String fromUtf8(byte[] b) {
        char[] c = new char[b.length];
        int n = 0;
        for (int i = 0; i < b.length; ) {
            int x = b[i++] & 0xff;
            if (x >= 0xe0 && i + 1 < b.length) {
                x = ((x & 0x0f) << 12) | ((b[i] & 0x3f) << 6) | (b[i + 1] & 0x3f);
                i += 2;
            } else if (x >= 0xc0 && i < b.length) {
                x = ((x & 0x1f) << 6) | (b[i] & 0x3f);
                i++;
            }
            c[n++] = (char) x;
        }
        return new String(c, 0, n);
    }
}
