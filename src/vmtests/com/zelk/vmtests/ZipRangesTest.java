/*
 * The JAR reader's check that entries do not share bytes (checkEntryRanges): a table of
 * layouts (apart, touching, out of directory order, one inside another, a header's own extra
 * field reaching into the next entry), random layouts against a plain pairwise check of the
 * same bytes, and a directory that points 40 entries at one deflated entry of zeros, which is
 * refused without a byte of that entry's data being read.
 */
package com.zelk.vmtests;

import com.zelk.io.ArchiveEntry;
import com.zelk.io.DeflatingOutputStream;
import com.zelk.io.FastByteArrayInputStream;
import com.zelk.io.InflatingInputStream;
import com.zelk.io.ZipArchiveReader;
import java.io.ByteArrayOutputStream;
import java.io.IOException;

public final class ZipRangesTest implements VmTest {
    /** Bytes of a local header before its name. */
    private static final int LOCAL = 30;

    public void run(Check c) throws Throwable {
        table(c);
        randomLayouts(c);
        bomb(c);
    }

    /**
     * An archive whose entries' local headers lie where starts says: entry i is named by the
     * letter 'a' + i, holds lengths[i] stored bytes (zeros) and, in its local header only,
     * extras[i] bytes of extra field. The directory lists the entries in the order given by
     * order (indexes into starts). Headers are written in index order over whatever lies there.
     */
    static byte[] layout(int[] starts, int[] lengths, int[] extras, int[] order, int body) {
        int n = starts.length;
        int dirSize = n * (46 + 1);
        byte[] b = new byte[body + dirSize + 22];
        for (int i = 0; i < n; i++) {
            int at = starts[i];
            ZipTest.put32(b, at, 0x04034B50);
            ZipTest.put16(b, at + 8, 0);
            ZipTest.put16(b, at + 26, 1);
            ZipTest.put16(b, at + 28, extras[i]);
            b[at + LOCAL] = (byte) ('a' + i);
        }
        int d = body;
        for (int k = 0; k < n; k++) {
            int i = order[k];
            ZipTest.put32(b, d, 0x02014B50);
            ZipTest.put32(b, d + 20, lengths[i]);
            ZipTest.put32(b, d + 24, lengths[i]);
            ZipTest.put16(b, d + 28, 1);
            ZipTest.put32(b, d + 42, starts[i]);
            b[d + 46] = (byte) ('a' + i);
            d += 47;
        }
        ZipTest.put32(b, d, 0x06054B50);
        ZipTest.put16(b, d + 8, n);
        ZipTest.put16(b, d + 10, n);
        ZipTest.put32(b, d + 12, dirSize);
        ZipTest.put32(b, d + 16, body);
        return b;
    }

    /** What checkEntryRanges says of an archive: "ok", or its IOException's message. */
    static String outcome(byte[] archive) {
        ZipArchiveReader r = ZipTest.reader(archive);
        try {
            r.checkEntryRanges();
            return "ok";
        } catch (IOException e) {
            return String.valueOf(e.getMessage());
        } finally {
            r.close();
        }
    }

    /** The layouts of the table and what each gives. */
    private static void table(Check c) {
        // Entry a alone spans 30 + 1 (name) + 10 (data) = 41 bytes from its start.
        Object[][] cases = {
            {"touching", new int[] {0, 41}, new int[] {10, 10}, new int[] {0, 0}, new int[] {0, 1}, "ok"},
            {"a gap between", new int[] {0, 60}, new int[] {10, 10}, new int[] {0, 0}, new int[] {0, 1}, "ok"},
            {"listed last first", new int[] {0, 41, 82}, new int[] {10, 10, 10}, new int[] {0, 0, 0},
                new int[] {2, 0, 1}, "ok"},
            {"empty data, touching", new int[] {0, 31}, new int[] {0, 0}, new int[] {0, 0}, new int[] {0, 1}, "ok"},
            {"one byte into the data", new int[] {0, 40}, new int[] {10, 10}, new int[] {0, 0}, new int[] {0, 1},
                "b: overlaps entry a"},
            {"the same header", new int[] {0, 0}, new int[] {10, 10}, new int[] {0, 0}, new int[] {0, 1},
                "b: overlaps entry a"},
            {"inside the data of a later-listed entry", new int[] {100, 0}, new int[] {10, 200},
                new int[] {0, 0}, new int[] {0, 1}, "a: overlaps entry b"},
            {"not neighbours in the directory", new int[] {0, 200, 120}, new int[] {10, 10, 90},
                new int[] {0, 0, 0}, new int[] {0, 1, 2}, "b: overlaps entry c"},
            {"the local extra field reaches into the next", new int[] {0, 45}, new int[] {10, 10},
                new int[] {8, 0}, new int[] {0, 1}, "b: overlaps entry a"},
            {"the local extra field just fits", new int[] {0, 49}, new int[] {10, 10}, new int[] {8, 0},
                new int[] {0, 1}, "ok"},
        };
        for (int i = 0; i < cases.length; i++) {
            Object[] k = cases[i];
            byte[] archive = layout((int[]) k[1], (int[]) k[2], (int[]) k[3], (int[]) k[4], 400);
            c.equal(k[5], outcome(archive), "entry ranges " + k[0]);
        }
        // Damage the range check meets names its entry; a reader without a directory is refused.
        byte[] damaged = layout(new int[] {0, 41}, new int[] {10, 10}, new int[] {0, 0}, new int[] {0, 1}, 400);
        ZipTest.put16(damaged, 41 + 8, 8);
        c.equal("b: Compression methods don't match", outcome(damaged), "a damaged local header is named");
        final byte[] noise = ZipTest.sample(300, true);
        final String[] got = new String[1];
        ConsoleCapture.printedBy(new Runnable() {
            public void run() {
                got[0] = outcome(noise);
            }
        });
        c.equal("Invalid ZIP header", got[0], "no directory, no range check");
    }

    /**
     * Random layouts: entries at random places (often on top of one another, so that headers
     * also damage each other), or laid apart and then one moved by a few bytes. The reader must
     * agree with a pairwise check of the ranges the bytes really give.
     */
    private static void randomLayouts(Check c) {
        int x = 0x6C8E9CF5;
        String disagreed = null;
        int overlapping = 0;
        int apart = 0;
        for (int round = 0; round < 400 && disagreed == null; round++) {
            x = next(x);
            int n = 2 + ((x >>> 4) & 7);
            int[] starts = new int[n];
            int[] lengths = new int[n];
            int[] extras = new int[n];
            int at = 0;
            for (int i = 0; i < n; i++) {
                x = next(x);
                lengths[i] = (x >>> 3) % 40;
                extras[i] = (x & 0x300) == 0 ? (x >>> 12) % 6 : 0;
                if (round % 2 == 0) {
                    starts[i] = (x >>> 9) % 300;
                } else {
                    starts[i] = at + ((x >>> 20) & 3);
                    at = starts[i] + LOCAL + 1 + extras[i] + lengths[i];
                }
            }
            if (round % 2 == 1) {
                x = next(x);
                int moved = (x >>> 5) % n;
                starts[moved] = Math.max(0, starts[moved] + ((x >>> 16) % 9) - 4);
            }
            int[] order = new int[n];
            for (int i = 0; i < n; i++) {
                order[i] = i;
            }
            for (int i = n - 1; i > 0; i--) {
                x = next(x);
                int j = (x >>> 7) % (i + 1);
                int t = order[i];
                order[i] = order[j];
                order[j] = t;
            }
            byte[] archive = layout(starts, lengths, extras, order, 800);
            String expected = pairwise(archive, starts, lengths, n);
            String got = outcome(archive);
            boolean overlapWords = got.indexOf(": overlaps entry ") > 0;
            boolean agree;
            if (expected.equals("ok")) {
                agree = got.equals("ok");
            } else if (expected.equals("damaged")) {
                agree = !got.equals("ok") && !overlapWords;
            } else {
                agree = overlapWords && overlapNamed(archive, starts, lengths, got);
            }
            if (expected.equals("ok")) {
                apart++;
            } else if (!expected.equals("damaged")) {
                overlapping++;
            }
            if (!agree) {
                disagreed = "round " + round + ": expected " + expected + ", got " + got;
            }
        }
        c.that(disagreed == null, "the range check agrees with the pairwise check: " + disagreed);
        c.that(apart > 40 && overlapping > 40, "both outcomes are common (" + apart + " apart, " + overlapping
            + " overlapping)");
    }

    /** The next value of a xorshift sequence (kept positive by the callers' shifts). */
    private static int next(int x) {
        x ^= x << 13;
        x ^= x >>> 17;
        x ^= x << 5;
        return x;
    }

    /**
     * The reference: "damaged" when an entry's local header is not what the directory says
     * (signature, method 0), else "overlap" when any two ranges share a byte, else "ok".
     */
    private static String pairwise(byte[] b, int[] starts, int[] lengths, int n) {
        int[] ends = new int[n];
        for (int i = 0; i < n; i++) {
            int end = rangeEnd(b, starts[i], lengths[i]);
            if (end < 0) {
                return "damaged";
            }
            ends[i] = end;
        }
        for (int i = 0; i < n; i++) {
            for (int j = i + 1; j < n; j++) {
                if (starts[i] < ends[j] && starts[j] < ends[i]) {
                    return "overlap";
                }
            }
        }
        return "ok";
    }

    /** The end of the range of the entry whose header is at start, or -1 when it is damaged. */
    private static int rangeEnd(byte[] b, int start, int length) {
        if (ZipTest.s32(b, start) != 0x04034B50 || ZipTest.u16(b, start + 8) != 0) {
            return -1;
        }
        int end = start + LOCAL + ZipTest.u16(b, start + 26) + ZipTest.u16(b, start + 28) + length;
        return end > b.length ? -1 : end;
    }

    /** Whether the two entries a message names ("x: overlaps entry y") really overlap. */
    private static boolean overlapNamed(byte[] b, int[] starts, int[] lengths, String message) {
        int i = message.charAt(0) - 'a';
        int j = message.charAt(message.length() - 1) - 'a';
        if (i == j || i < 0 || j < 0 || i >= starts.length || j >= starts.length) {
            return false;
        }
        return starts[i] < rangeEnd(b, starts[j], lengths[j]) && starts[j] < rangeEnd(b, starts[i], lengths[i]);
    }

    /** A source that notes whether any read touched the bytes [from, to). */
    static final class WatchedSource extends FastByteArrayInputStream {
        final int from;
        final int to;
        int touched;

        WatchedSource(byte[] data, int from, int to) {
            super(data);
            this.from = from;
            this.to = to;
        }

        /** Notes a read of n bytes at the current position. */
        private void note(int n) {
            int at = position();
            if (n > 0 && at < to && at + n > from) {
                touched++;
            }
        }

        public int read() {
            note(1);
            return super.read();
        }

        public int read(byte[] b, int off, int len) {
            note(len);
            return super.read(b, off, len);
        }
    }

    /**
     * A JAR of one deflated entry of 4 MB of zeros, its manifest, and 40 more directory
     * entries pointing at the zeros' local header: the check refuses it naming an overlap,
     * having read none of the deflated data; without the extra entries the same archive
     * passes, and its zeros entry checks out whole.
     */
    private static void bomb(Check c) throws IOException {
        int size = 4 << 20;
        ByteArrayOutputStream packedOut = new ByteArrayOutputStream();
        DeflatingOutputStream d = new DeflatingOutputStream(packedOut);
        byte[] zeros = new byte[65536];
        int crc = 0;
        for (int done = 0; done < size; done += zeros.length) {
            d.write(zeros, 0, zeros.length);
            crc = InflatingInputStream.updateCrc32(crc, zeros, 0, zeros.length);
        }
        d.close();
        byte[] packed = packedOut.toByteArray();
        byte[] manifest = "Manifest-Version: 1.0\n".getBytes();
        byte[] plain = bombArchive(packed, crc, size, manifest, 0);
        byte[] hostile = bombArchive(packed, crc, size, manifest, 40);
        int dataStart = LOCAL + "zeros.bin".length();
        int dataEnd = dataStart + packed.length;

        WatchedSource source = new WatchedSource(hostile, dataStart, dataEnd);
        ZipArchiveReader r = new ZipArchiveReader(source);
        String got;
        try {
            r.checkEntryRanges();
            got = "ok";
        } catch (IOException e) {
            got = e.getMessage();
        }
        c.equal(42, r.entries().length, "the hostile directory lists 42 entries");
        c.equal("z0: overlaps entry zeros.bin", got, "40 entries on one deflated entry are refused");
        c.equal(0, source.touched, "the refusal read none of the deflated data");
        r.close();

        source = new WatchedSource(plain, dataStart, dataEnd);
        r = new ZipArchiveReader(source);
        r.checkEntryRanges();
        c.equal(0, source.touched, "a good archive's range check reads no data either");
        ArchiveEntry[] all = r.entries();
        for (int i = 0; i < all.length; i++) {
            r.checkEntry(all[i]);
        }
        c.that(source.touched > 0, "the entry check itself reads the zeros");
        r.close();
    }

    /**
     * The archive of the bomb: the deflated zeros ("zeros.bin"), the stored manifest, and
     * extra directory entries z0, z1, ... that all point at the zeros' local header.
     */
    static byte[] bombArchive(byte[] packed, int crc, int size, byte[] manifest, int extra) {
        String[] names = {"zeros.bin", "META-INF/MANIFEST.MF"};
        int manifestAt = LOCAL + names[0].length() + packed.length;
        int body = manifestAt + LOCAL + names[1].length() + manifest.length;
        int count = 2 + extra;
        int dirSize = 0;
        for (int i = 0; i < count; i++) {
            dirSize += 46 + entryName(names, i).length();
        }
        byte[] b = new byte[body + dirSize + 22];
        localHeader(b, 0, 8, names[0], packed);
        localHeader(b, manifestAt, 0, names[1], manifest);
        int mcrc = InflatingInputStream.crc32(manifest, 0, manifest.length);
        int at = body;
        for (int i = 0; i < count; i++) {
            String name = entryName(names, i);
            boolean isManifest = i == 1;
            ZipTest.put32(b, at, 0x02014B50);
            ZipTest.put16(b, at + 10, isManifest ? 0 : 8);
            ZipTest.put32(b, at + 16, isManifest ? mcrc : crc);
            ZipTest.put32(b, at + 20, isManifest ? manifest.length : packed.length);
            ZipTest.put32(b, at + 24, isManifest ? manifest.length : size);
            ZipTest.put16(b, at + 28, name.length());
            ZipTest.put32(b, at + 42, isManifest ? manifestAt : 0);
            byte[] n = name.getBytes();
            System.arraycopy(n, 0, b, at + 46, n.length);
            at += 46 + n.length;
        }
        ZipTest.put32(b, at, 0x06054B50);
        ZipTest.put16(b, at + 8, count);
        ZipTest.put16(b, at + 10, count);
        ZipTest.put32(b, at + 12, dirSize);
        ZipTest.put32(b, at + 16, body);
        return b;
    }

    /** The directory name of entry i of the bomb archive. */
    private static String entryName(String[] names, int i) {
        return i < names.length ? names[i] : "z" + (i - names.length);
    }

    /** Writes a local header (method, name) followed by data at b[at]. */
    private static void localHeader(byte[] b, int at, int method, String name, byte[] data) {
        byte[] n = name.getBytes();
        ZipTest.put32(b, at, 0x04034B50);
        ZipTest.put16(b, at + 8, method);
        ZipTest.put16(b, at + 26, n.length);
        System.arraycopy(n, 0, b, at + LOCAL, n.length);
        System.arraycopy(data, 0, b, at + LOCAL + n.length, data.length);
    }
}
