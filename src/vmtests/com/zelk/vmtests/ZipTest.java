/*
 * The compression streams and the JAR reader: deflate and inflate round trips of every shape,
 * the streams at their limits (empty block, 0xFF bytes, slow sources, corrupt and truncated
 * data, closing twice), a real suite JAR compared with what the host's unzip extracted from it
 * at build time, resources through the JAR class source, malformed archives refused with an
 * exception, entries whose claimed size is false, and the repack.
 */
package com.zelk.vmtests;

import com.zelk.io.ArchiveEntry;
import com.zelk.io.DeflatingOutputStream;
import com.zelk.io.FastByteArrayInputStream;
import com.zelk.io.InflatingInputStream;
import com.zelk.io.JarLookup;
import com.zelk.io.NativeFile;
import com.zelk.io.RepackProgress;
import com.zelk.io.ZipArchiveEntry;
import com.zelk.io.ZipArchiveReader;
import com.zelk.system.ClassSource;
import com.zelk.system.JarClassSource;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public final class ZipTest implements VmTest {
    /** Fixture numbers (the order the build embeds them in). */
    static final int JAR = 0;
    static final int IMAGE = 1;
    static final int MANIFEST = 2;
    static final int CLASS = 3;
    static final int NAMES = 4;
    static final String IMAGE_NAME = "icons/App.png";
    static final String MANIFEST_NAME = "META-INF/MANIFEST.MF";
    static final String CLASS_NAME = "example/pushpuzzle/PushPuzzleCanvas.class";

    /** The byte length of an embedded fixture, -1 when the build had none. */
    static native int fixtureLength(int which);

    /** Copies an embedded fixture into dst (exactly its length). */
    static native void fixtureCopy(int which, byte[] dst);

    /** Native compression streams allocated and not yet freed. */
    static native int liveStreams();

    /** An embedded fixture's bytes, or null. */
    static byte[] fixture(int which) {
        int n = fixtureLength(which);
        if (n < 0) {
            return null;
        }
        byte[] b = new byte[n];
        fixtureCopy(which, b);
        return b;
    }

    public void run(Check c) throws Throwable {
        crc(c);
        roundTrips(c);
        streamEdges(c);
        byte[] jar = fixture(JAR);
        c.that(jar != null, "the build embedded the suite JAR");
        if (jar == null) {
            return;
        }
        realJar(c, jar);
        jarFile(c, jar);
        classSource(c, jar);
        malformed(c, jar);
        falseSizes(c);
        repack(c, jar);
    }

    // ---- streams ----

    /** The CRC-32 check value and range checks. */
    private static void crc(Check c) {
        byte[] b = "123456789".getBytes();
        c.equal(0xCBF43926, InflatingInputStream.crc32(b, 0, b.length), "crc32 of 123456789");
        c.equal(0, InflatingInputStream.crc32(b, 3, 0), "crc32 of nothing");
        int[][] bad = {{-1, 2}, {0, 10}, {5, -1}, {9, 1}};
        for (int i = 0; i < bad.length; i++) {
            boolean thrown = false;
            try {
                InflatingInputStream.crc32(b, bad[i][0], bad[i][1]);
            } catch (ArrayIndexOutOfBoundsException e) {
                thrown = true;
            }
            c.that(thrown, "crc32 refuses range " + bad[i][0] + "," + bad[i][1]);
        }
    }

    /** data deflated through a DeflatingOutputStream written in pieces of the given size. */
    static byte[] deflate(byte[] data, int piece) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        DeflatingOutputStream d = new DeflatingOutputStream(out);
        for (int at = 0; at < data.length; at += piece) {
            int n = data.length - at < piece ? data.length - at : piece;
            if (n == 1) {
                d.write(data[at]);
            } else {
                d.write(data, at, n);
            }
        }
        d.close();
        byte[] packed = out.toByteArray();
        if (d.position() != packed.length) {
            throw new IOException("position " + d.position() + " for " + packed.length + " bytes");
        }
        return packed;
    }

    /** Everything an inflating stream delivers, read with read() or pieces of the given size. */
    static byte[] drain(InputStream in, int piece) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buf = new byte[piece];
        for (;;) {
            if (piece == 1) {
                int b = in.read();
                if (b < 0) {
                    break;
                }
                out.write(b);
            } else {
                int n = in.read(buf, 0, piece);
                if (n < 0) {
                    break;
                }
                out.write(buf, 0, n);
            }
        }
        in.close();
        return out.toByteArray();
    }

    /** Deterministic bytes: a repeating text pattern, or noise that does not compress. */
    static byte[] sample(int n, boolean noise) {
        byte[] b = new byte[n];
        int x = 12345;
        String text = "Zelk inflates what it deflated. ";
        for (int i = 0; i < n; i++) {
            x = x * 1103515245 + 12345;
            b[i] = noise ? (byte) (x >> 23) : (byte) text.charAt(i % text.length());
        }
        return b;
    }

    /** Empty, small, large and incompressible data through both directions and both sources. */
    private static void roundTrips(Check c) throws IOException {
        byte[][] cases = {new byte[0], "hello, zip".getBytes(), sample(150000, false), sample(40000, true),
            new byte[1000]};
        String[] names = {"empty", "small", "large", "incompressible", "zeros"};
        int[] pieces = {1, 7, 256, 5000};
        for (int i = 0; i < cases.length; i++) {
            byte[] data = cases[i];
            byte[] packed = deflate(data, pieces[(i + 1) % pieces.length]);
            if (i == 2) {
                c.that(packed.length * 20 < data.length, "repetitive data shrinks");
            }
            if (i == 3) {
                c.that(packed.length < data.length + data.length / 100 + 64, "noise grows only by the block overhead");
            }
            for (int p = 0; p < pieces.length; p++) {
                byte[] back = drain(new InflatingInputStream(packed, 0, packed.length), pieces[p]);
                c.that(same(data, back), names[i] + " round trip over a byte range, reads of " + pieces[p]);
                back = drain(new InflatingInputStream(new ByteArrayInputStream(packed)), pieces[p]);
                c.that(same(data, back), names[i] + " round trip over a stream, reads of " + pieces[p]);
            }
        }
        // Flushes in between keep the data whole and may be repeated.
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        DeflatingOutputStream d = new DeflatingOutputStream(out);
        d.write("abc".getBytes(), 0, 3);
        d.flush();
        int afterFlush = out.size();
        d.flush();
        d.write("def".getBytes(), 0, 3);
        d.close();
        c.that(afterFlush > 0, "a flush pushes complete blocks to the target");
        byte[] packed = out.toByteArray();
        c.equal("abcdef", new String(drain(new InflatingInputStream(packed, 0, packed.length), 100)), "flushed data");
    }

    /** A source that hands out one byte per read and reports nothing available. */
    static final class Trickle extends InputStream {
        private final byte[] data;
        private int pos;
        int reads;

        Trickle(byte[] data) {
            this.data = data;
        }

        public int read() {
            return pos < data.length ? data[pos++] & 0xff : -1;
        }

        public int read(byte[] b, int off, int len) {
            reads++;
            if (pos >= data.length) {
                return -1;
            }
            b[off] = data[pos++];
            return 1;
        }
    }

    /** Empty blocks, 0xFF bytes, slow sources, corrupt and truncated data. */
    private static void streamEdges(Check c) throws IOException {
        byte[] empty = {3, 0};
        c.equal(-1, new InflatingInputStream(empty, 0, 2).read(), "an empty final block reads as the end");
        c.that(same(empty, deflate(new byte[0], 1)), "closing an unused deflater writes 03 00");

        byte[] ff = {(byte) 0xff, 0, (byte) 0xff};
        InflatingInputStream in = new InflatingInputStream(new ByteArrayInputStream(deflate(ff, 3)));
        c.equal(255, in.read(), "0xFF reads as 255");
        c.equal(0, in.read(), "then 0");
        c.equal(255, in.read(), "then 255 again");
        c.equal(-1, in.read(), "and -1 only at the end");
        c.equal(0, in.read(new byte[4], 0, 0), "a read of nothing gives 0");
        in.close();

        byte[] text = sample(5000, false);
        Trickle slow = new Trickle(deflate(text, 5000));
        in = new InflatingInputStream(slow);
        byte[] buf = new byte[1000];
        int n = in.read(buf, 0, 1000);
        c.that(n > 0 && n < 1000, "a slow source gives part of a large read at once (" + n + ")");
        c.that(same(text, 0, buf, 0, n), "the part read is the data's start");
        in.close();

        String[] messages = new String[3];
        byte[] garbage = {(byte) 0xff, (byte) 0xff, (byte) 0xff, (byte) 0xff, 1, 2, 3};
        messages[0] = failure(new InflatingInputStream(garbage, 0, garbage.length), 1);
        byte[] whole = deflate(text, 5000);
        messages[1] = failure(new InflatingInputStream(whole, 0, whole.length / 2), 100);
        messages[2] = failure(new InflatingInputStream(new ByteArrayInputStream(whole, 0, whole.length / 2)), 1);
        c.equal("inflate failed", messages[0], "garbage input");
        c.that(messages[1] != null, "truncated data over a byte range fails: " + messages[1]);
        c.that(messages[2] != null, "truncated data over a stream fails: " + messages[2]);

        nativeLifetimes(c, whole, text);
    }

    /**
     * close frees the native stream at once; the finaliser after it and a second close free
     * nothing more; streams dropped unclosed are freed by their finalisers.
     */
    private static void nativeLifetimes(Check c, byte[] whole, byte[] text) throws IOException {
        settle(-1);
        int base = liveStreams();
        InflatingInputStream twice = new InflatingInputStream(whole, 0, whole.length);
        DeflatingOutputStream dtwice = new DeflatingOutputStream(new ByteArrayOutputStream());
        c.equal(base + 2, liveStreams(), "each stream holds one native stream");
        twice.read();
        twice.close();
        dtwice.write(1);
        dtwice.close();
        c.equal(base, liveStreams(), "close frees them at once");
        twice.finalize();
        twice.close();
        dtwice.finalize();
        dtwice.close();
        c.equal(base, liveStreams(), "a later finaliser or close frees nothing twice");
        c.that(readFails(twice), "a closed inflater refuses to inflate further");
        c.equal(1, closedWriteFails(dtwice), "a closed deflater refuses more data");
        for (int i = 0; i < 20; i++) {
            InflatingInputStream lost = new InflatingInputStream(whole, 0, whole.length);
            lost.read(new byte[300], 0, 300);
            new DeflatingOutputStream(new ByteArrayOutputStream()).write(text, 0, 1000);
        }
        c.equal(base, settle(base), "their finalisers free every one of them");
    }

    /** Collects until the live native streams fall to target (at most ten times); their count. */
    private static int settle(int target) {
        for (int i = 0; i < 10 && liveStreams() != target; i++) {
            System.gc();
        }
        return liveStreams();
    }

    /** The message of the IOException that reading everything ends with, or null. */
    private static String failure(InputStream in, int piece) {
        try {
            drain(in, piece);
            return null;
        } catch (IOException e) {
            return e.getMessage() == null ? "" : e.getMessage();
        }
    }

    /** True when a read fails with an IOException. */
    private static boolean readFails(InputStream in) {
        try {
            in.read(new byte[1000], 0, 1000);
            return false;
        } catch (IOException e) {
            return true;
        }
    }

    /** 1 when writing to a closed deflater fails with an IOException. */
    private static int closedWriteFails(DeflatingOutputStream d) {
        try {
            d.write(new byte[10], 0, 10);
            return 0;
        } catch (IOException e) {
            return 1;
        }
    }

    // ---- a real suite JAR ----

    /** A reader over the archive bytes. */
    static ZipArchiveReader reader(byte[] jar) {
        return new ZipArchiveReader(new FastByteArrayInputStream(jar));
    }

    /** The entry names, one a line, as the host's unzip lists them. */
    private static String nameList(ArchiveEntry[] all) {
        StringBuffer sb = new StringBuffer();
        for (int i = 0; i < all.length; i++) {
            sb.append(all[i].name).append('\n');
        }
        return sb.toString();
    }

    /** Directory, manifest, an image and a class file against the host's extraction. */
    private static void realJar(Check c, byte[] jar) throws IOException {
        ZipArchiveReader r = reader(jar);
        ArchiveEntry[] all = r.entries();
        c.that(all != null, "the suite JAR's directory reads");
        if (all == null) {
            return;
        }
        c.equal(new String(fixture(NAMES)), nameList(all), "entry names in directory order");
        byte[] manifest = fixture(MANIFEST);
        c.that(same(manifest, JarLookup.readJarEntry(r, MANIFEST_NAME, false)), "the manifest as unzip gives it");
        String text = new String(manifest);
        c.that(text.indexOf("MIDlet-1:") >= 0, "the manifest names its MIDlets");
        c.equal(MANIFEST_NAME, JarLookup.findJarEntry(r, "meta-inf/manifest.mf", true).name, "ASCII case ignored");
        c.that(JarLookup.findJarEntry(r, "meta-inf/manifest.mf", false) == null, "case kept when asked");
        c.that(JarLookup.findJarEntry(r, "META-INF/MAN\u0130FEST.MF", true) == null, "no folding beyond ASCII");
        byte[] image = fixture(IMAGE);
        ZipArchiveEntry e = (ZipArchiveEntry) JarLookup.findJarEntry(r, IMAGE_NAME, false);
        c.equal(InflatingInputStream.crc32(image, 0, image.length), e.crc, "directory CRC of the image");
        c.equal(image.length, e.size, "directory size of the image");
        c.that(same(image, JarLookup.readJarEntry(r, IMAGE_NAME, false)), "the image byte for byte");
        c.that(same(image, drain(JarLookup.openJarEntry(r, IMAGE_NAME, false), 64)), "the image as a stream");
        int[] range = new int[2];
        byte[] cls = JarLookup.readJarEntry(r, CLASS_NAME, false, range);
        c.that(same(fixture(CLASS), cls), "a large deflated class file byte for byte");
        c.equal(cls.length, range[1], "its range");
        c.that(JarLookup.openJarEntry(r, "no/such/entry", false) == null, "a missing entry opens as null");
        byte[] viaStream = JarLookup.readEntryFromStream(new FastByteArrayInputStream(jar), IMAGE_NAME, false);
        c.that(same(image, viaStream), "readEntryFromStream");
        c.equal("IOException()", streamFailure(jar, "no/such/entry"), "readEntryFromStream of a missing entry");
        c.equal("IOException()", streamFailure(sample(500, true), IMAGE_NAME), "readEntryFromStream of no archive");
        r.close();
        c.that(r.entries() == null, "a closed reader has no entries");
        c.that(r.openEntry(e) == null && r.readEntry(e, range, true) == null, "nor entry data");
    }

    /** A JAR read from a file through the file layer, and the ways that can fail. */
    private static void jarFile(Check c, byte[] jar) throws IOException {
        String path = "/zip-test/Games.jar";
        NativeFile.mkdir("/zip-test");
        OutputStream out = NativeFile.openOutputStream(path, NativeFile.WRITE, 0);
        out.write(jar);
        out.close();
        c.that(same(fixture(IMAGE), JarLookup.readEntryFromFile(path, IMAGE_NAME, false)), "an entry of a JAR file");
        ZipArchiveReader r = JarLookup.openJarFile(path);
        c.equal(new String(fixture(NAMES)), nameList(r.entries()), "a JAR file's directory");
        r.close();
        c.equal("IOException()", fileFailure(path, "no/such/entry"), "a missing entry of a JAR file");
        c.equal("IOException()", fileFailure("/zip-test/absent.jar", IMAGE_NAME), "a missing JAR file");
        c.equal("IOException()", fileFailure("/zip-test", IMAGE_NAME), "a directory is no JAR file");
        OutputStream text = NativeFile.openOutputStream("/zip-test/text.jar", NativeFile.WRITE, 0);
        text.write(sample(500, true));
        text.close();
        c.equal("IOException()", fileFailure("/zip-test/text.jar", IMAGE_NAME), "a file that is no archive");
        NativeFile.delete(path);
        NativeFile.delete("/zip-test/text.jar");
        NativeFile.delete("/zip-test");
    }

    /** How readEntryFromFile fails for the name in the file: "IOException(message)". */
    private static String fileFailure(String path, String name) {
        try {
            JarLookup.readEntryFromFile(path, name, false);
            return "no failure";
        } catch (IOException e) {
            return "IOException(" + (e.getMessage() == null ? "" : e.getMessage()) + ")";
        }
    }

    /** How readEntryFromStream fails for the name in the archive: "IOException(message)". */
    private static String streamFailure(byte[] archive, String name) {
        try {
            JarLookup.readEntryFromStream(new FastByteArrayInputStream(archive), name, false);
            return "no failure";
        } catch (IOException e) {
            return "IOException(" + (e.getMessage() == null ? "" : e.getMessage()) + ")";
        }
    }

    /** Class.getResourceAsStream through a JAR class source. */
    private static void classSource(Check c, byte[] jar) throws IOException {
        ClassSource before = ClassSource.current();
        ZipArchiveReader r = reader(jar);
        ClassSource.install(new JarClassSource(r));
        try {
            InputStream in = ZipTest.class.getResourceAsStream("/" + IMAGE_NAME);
            c.that(in != null && same(fixture(IMAGE), drain(in, 100)), "getResourceAsStream reads the image");
            in = ZipTest.class.getResourceAsStream("/" + MANIFEST_NAME);
            c.that(in != null && same(fixture(MANIFEST), drain(in, 1)), "and the manifest");
            c.that(ZipTest.class.getResourceAsStream("/icons/none.png") == null, "a missing resource is null");
            c.that(ZipTest.class.getResourceAsStream("/" + CLASS_NAME) == null, "class files are not resources");
        } finally {
            ClassSource.install(before);
            r.close();
        }
    }

    // ---- malformed archives ----

    static int u16(byte[] b, int i) {
        return (b[i] & 0xff) | ((b[i + 1] & 0xff) << 8);
    }

    static int s32(byte[] b, int i) {
        return u16(b, i) | (u16(b, i + 2) << 16);
    }

    static void put16(byte[] b, int i, int v) {
        b[i] = (byte) v;
        b[i + 1] = (byte) (v >> 8);
    }

    static void put32(byte[] b, int i, int v) {
        put16(b, i, v);
        put16(b, i + 2, v >> 16);
    }

    /** Offset of the end record of an archive without comment. */
    static int endRecord(byte[] jar) {
        return jar.length - 22;
    }

    /** Offset of the named entry's central directory header. */
    static int directoryHeader(byte[] jar, String name) {
        int at = s32(jar, endRecord(jar) + 16);
        for (int i = u16(jar, endRecord(jar) + 10); i > 0; i--) {
            int n = u16(jar, at + 28);
            if (new String(jar, at + 46, n).equals(name)) {
                return at;
            }
            at += 46 + n + u16(jar, at + 30) + u16(jar, at + 32);
        }
        throw new RuntimeException("no entry " + name);
    }

    /** A copy of the archive with a 32-bit value replaced. */
    static byte[] with32(byte[] jar, int at, int v) {
        byte[] b = new byte[jar.length];
        System.arraycopy(jar, 0, b, 0, b.length);
        put32(b, at, v);
        return b;
    }

    /** A copy of the archive with a 16-bit value replaced. */
    static byte[] with16(byte[] jar, int at, int v) {
        byte[] b = with32(jar, 0, s32(jar, 0));
        put16(b, at, v);
        return b;
    }

    /** The first bytes of data, or data with bytes appended. */
    static byte[] resized(byte[] data, int n) {
        byte[] b = new byte[n];
        System.arraycopy(data, 0, b, 0, n < data.length ? n : data.length);
        return b;
    }

    /** What reading the image entry of a damaged archive gives: its exception's message. */
    static String imageFailure(byte[] jar) {
        ZipArchiveReader r = reader(jar);
        try {
            byte[] b = JarLookup.readJarEntry(r, IMAGE_NAME, false);
            return b == null ? "missing" : "read " + b.length;
        } catch (IOException e) {
            return e.getMessage() == null ? "IOException" : e.getMessage();
        } finally {
            r.close();
        }
    }

    /** Damaged directories are refused as a whole; damaged entries one by one. */
    private static void malformed(Check c, byte[] jar) throws IOException {
        int end = endRecord(jar);
        int dir = s32(jar, end + 16);
        int image = directoryHeader(jar, IMAGE_NAME);
        int imageLocal = s32(jar, image + 42);
        byte[] notZip = sample(3000, true);
        // Archives whose directory cannot be read: entries() prints the error and gives null.
        byte[][] unreadable = {
            new byte[0], new byte[21], notZip, resized(jar, jar.length / 2), resized(jar, jar.length - 1),
            with32(jar, end + 16, jar.length), with32(jar, end + 16, -1), with16(jar, end + 10, 65535),
            with32(jar, dir, 0x12345678), with16(jar, end + 20, 0), resized(jar, jar.length + 70000),
        };
        String[] what = {
            "empty", "21 bytes", "noise", "half an archive", "one byte short", "directory past the end",
            "negative directory offset", "65535 entries", "bad directory signature",
            "comment length kept, nothing changed", "end record 70000 bytes before the end",
        };
        for (int i = 0; i < unreadable.length; i++) {
            final ZipArchiveReader[] r = new ZipArchiveReader[1];
            final byte[] archive = unreadable[i];
            String printed = ConsoleCapture.printedBy(new Runnable() {
                public void run() {
                    r[0] = reader(archive);
                    r[0].entries();
                    JarLookup.findJarEntry(r[0], IMAGE_NAME, false);
                }
            });
            boolean ok = i == 9 ? r[0].entries() != null : r[0].entries() == null;
            c.that(ok, "directory of " + what[i]);
            c.that(JarLookup.findJarEntry(r[0], IMAGE_NAME, false) == null || i == 9, "no entry in " + what[i]);
            int lines = 0;
            for (int at = printed.indexOf("got exception"); at >= 0; at = printed.indexOf("got exception", at + 1)) {
                lines++;
            }
            c.equal(i == 9 ? 0 : 1, lines, "the damage of " + what[i] + " is reported once: " + printed);
        }
        // A 100-byte comment is found by the backward scan.
        byte[] commented = resized(jar, jar.length + 100);
        put16(commented, end + 20, 100);
        for (int i = 0; i < 100; i++) {
            commented[jar.length + i] = (byte) ('P' + (i & 1));
        }
        c.that(same(fixture(IMAGE), JarLookup.readJarEntry(reader(commented), IMAGE_NAME, false)),
            "an archive with a 100-byte comment opens");

        // Entries that cannot be read: each gives an IOException with a clear message.
        int imageSize = s32(jar, image + 24);
        int imageData = imageLocal + 30 + u16(jar, imageLocal + 26) + u16(jar, imageLocal + 28);
        byte[] flipped = with32(jar, 0, s32(jar, 0));
        flipped[imageData + 5] ^= 0x55;
        byte[] method12 = with16(with16(jar, image + 10, 12), imageLocal + 8, 12);
        Object[][] cases = {
            {with32(jar, image + 42, 0x7ffffff0), "Invalid File Header"},
            {with32(jar, image + 42, -8), "Invalid File Header"},
            {with32(jar, image + 42, dir), "Invalid File Header"},
            {with16(jar, image + 10, 0), "Compression methods don't match"},
            {method12, "Unknown compression method 12"},
            {with32(jar, image + 20, 0x7fffffff), "Entry data outside the archive"},
            {with32(jar, image + 20, -2), "Entry data outside the archive"},
            {with32(jar, image + 24, 0x7fff0000), "Entry size out of range"},
            {with32(jar, image + 24, -1), "Entry size out of range"},
            {with32(jar, image + 24, imageSize + 10), null},
            {with32(jar, image + 16, 0x12345678), "Bad File CRC"},
            {flipped, null},
            {with16(jar, imageLocal + 28, 0xffff), "Entry data outside the archive"},
        };
        for (int i = 0; i < cases.length; i++) {
            String got = imageFailure((byte[]) cases[i][0]);
            String expected = (String) cases[i][1];
            boolean ok = expected == null ? !got.startsWith("read") && !got.equals("missing") : expected.equals(got);
            c.that(ok, "damaged entry case " + i + " gives " + got);
        }
        mutations(c, jar, image, imageLocal);
        // A damaged entry does not spoil its neighbours.
        ZipArchiveReader r = reader(flipped);
        c.that(same(fixture(MANIFEST), JarLookup.readJarEntry(r, MANIFEST_NAME, false)), "the manifest beside a damaged image");
        r.close();
    }

    /** An archive of one entry: local header, data, directory header and end record. */
    static byte[] oneEntryArchive(String name, int method, byte[] data, int crc, int size) {
        byte[] n = name.getBytes();
        int directory = 30 + n.length + data.length;
        byte[] b = new byte[directory + 46 + n.length + 22];
        put32(b, 0, 0x04034B50);
        put16(b, 8, method);
        put16(b, 26, n.length);
        System.arraycopy(n, 0, b, 30, n.length);
        System.arraycopy(data, 0, b, 30 + n.length, data.length);
        put32(b, directory, 0x02014B50);
        put16(b, directory + 10, method);
        put32(b, directory + 16, crc);
        put32(b, directory + 20, data.length);
        put32(b, directory + 24, size);
        put16(b, directory + 28, n.length);
        System.arraycopy(n, 0, b, directory + 46, n.length);
        int end = directory + 46 + n.length;
        put32(b, end, 0x06054B50);
        put16(b, end + 8, 1);
        put16(b, end + 10, 1);
        put32(b, end + 12, 46 + n.length);
        put32(b, end + 16, directory);
        return b;
    }

    /** What reading or opening an entry gives: "data", the exception's class and message. */
    static String entryOutcome(byte[] archive, String name, byte[] expected, boolean open) {
        ZipArchiveReader r = reader(archive);
        try {
            if (open) {
                InputStream in = JarLookup.openJarEntry(r, name, false);
                return in != null && same(expected, drain(in, 4096)) ? "data" : "other data";
            }
            return same(expected, JarLookup.readJarEntry(r, name, false)) ? "data" : "other data";
        } catch (Throwable t) {
            String cls = t.getClass().getName();
            return cls.substring(cls.lastIndexOf('.') + 1) + (t.getMessage() == null ? "" : ": " + t.getMessage());
        } finally {
            r.close();
        }
    }

    /**
     * A deflated entry whose directory claims more (or fewer) bytes than its data inflates to:
     * the reader refuses it with an IOException, and a claim far beyond the heap costs no more
     * memory than the data that is there.
     */
    private static void falseSizes(Check c) throws IOException {
        byte[] data = sample(12000, true);
        byte[] packed = deflate(data, 12000);
        int crc = InflatingInputStream.crc32(data, 0, data.length);
        // Under the ratio deflate allows, but far more than the 8 MB heap holds.
        int huge = packed.length * 1000;
        Object[][] cases = {
            {new Integer(data.length), "data"},
            {new Integer(huge), "EOFException"},
            {new Integer(data.length + 1), "EOFException"},
            {new Integer(data.length - 1), "IOException: Entry size out of range"},
            {new Integer(0), "IOException: Entry size out of range"},
        };
        Runtime rt = Runtime.getRuntime();
        for (int i = 0; i < cases.length; i++) {
            int size = ((Integer) cases[i][0]).intValue();
            byte[] archive = oneEntryArchive("big.bin", 8, packed, crc, size);
            for (int open = 0; open < 2; open++) {
                System.gc();
                long before = rt.totalMemory();
                String got = entryOutcome(archive, "big.bin", data, open == 1);
                long grown = rt.totalMemory() - before;
                String what = (open == 1 ? "opening" : "reading") + " an entry claiming " + size + " bytes for "
                    + data.length;
                c.equal(cases[i][1], got, what);
                c.that(grown < huge / 2, what + " grows the heap by " + grown + " bytes, not by the claim");
            }
        }
    }

    /**
     * Random damage to the end record, the image's directory header and its local header and
     * data: every outcome is the data, a missing entry or an IOException, nothing else.
     */
    private static void mutations(Check c, byte[] jar, int image, int imageLocal) {
        int[] areas = {endRecord(jar), 22, image, 46 + 13, imageLocal, 30 + 13 + 40};
        int x = 0x2545F491;
        int refused = 0;
        String escaped = null;
        for (int round = 0; round < 48 && escaped == null; round++) {
            byte[] b = with32(jar, 0, s32(jar, 0));
            int area = 2 * (round % 3);
            for (int k = 0; k <= round % 4; k++) {
                x ^= x << 13;
                x ^= x >>> 17;
                x ^= x << 5;
                int at = areas[area] + ((x >>> 8) % areas[area + 1]);
                b[at] = (x & 0x40) != 0 ? (byte) x : (byte) (b[at] ^ (1 << (x & 7)));
            }
            try {
                String got = imageFailure(b);
                if (!got.startsWith("read") && !got.equals("missing")) {
                    refused++;
                }
            } catch (Throwable t) {
                escaped = "round " + round + ": " + t;
            }
        }
        c.that(escaped == null, "damage gives data or an IOException, never " + escaped);
        c.that(refused > 6, "most damage is refused (" + refused + " of 48)");
    }

    // ---- repack ----

    /** Records the percentages and stops at a given call. */
    static final class Progress implements RepackProgress {
        int calls;
        int last = -1;
        boolean rising = true;
        int stopAt = -1;

        public boolean progress(int percent) {
            calls++;
            rising &= percent >= last;
            last = percent;
            return calls != stopAt;
        }
    }

    /** The repack without the class files, stored entries and threshold -1, and a stop. */
    private static void repack(Check c, byte[] jar) throws IOException {
        ZipArchiveReader r = reader(jar);
        ArchiveEntry[] all = r.entries();
        StringBuffer kept = new StringBuffer();
        for (int i = 0; i < all.length; i++) {
            all[i].taken = all[i].name.endsWith(".class");
            if (!all[i].taken) {
                kept.append(all[i].name).append('\n');
            }
        }
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        Progress p = new Progress();
        c.that(r.writeRepacked(out, 5, p), "the repack completes");
        c.equal(2 * all.length, p.calls, "progress after every entry of both passes");
        c.that(p.rising && p.last >= 90 && p.last <= 100, "progress rises to the end");
        byte[] packed = out.toByteArray();
        ZipArchiveReader q = reader(packed);
        ArchiveEntry[] left = q.entries();
        c.that(left != null, "the repacked archive reads");
        if (left == null) {
            return;
        }
        c.equal(kept.toString(), nameList(left), "only the kept entries, in order");
        ZipArchiveEntry img = (ZipArchiveEntry) JarLookup.findJarEntry(q, IMAGE_NAME, false);
        c.equal(0, img.method, "an image that deflate did not shrink is stored");
        c.equal(img.size, img.compressedSize, "stored at its size");
        c.that(same(fixture(IMAGE), JarLookup.readJarEntry(q, IMAGE_NAME, false)), "the stored image reads back");
        ZipArchiveEntry man = (ZipArchiveEntry) JarLookup.findJarEntry(q, MANIFEST_NAME, false);
        c.equal(8, man.method, "the manifest stays deflated");
        c.that(same(fixture(MANIFEST), JarLookup.readJarEntry(q, MANIFEST_NAME, false)), "and reads back");
        boolean bare = true;
        for (int i = 0; i < left.length; i++) {
            int at = left[i].localOffset;
            bare &= s32(packed, at) == 0x04034B50 && s32(packed, at + 18) == 0 && s32(packed, at + 22) == 0
                && s32(packed, at + 26) == 0;
        }
        c.that(bare, "local headers carry neither sizes nor names");
        // A stored entry altered: the checked read refuses it, the stream gives it unchecked.
        int data = img.localOffset + 30;
        packed[data + 3] ^= 1;
        ZipArchiveReader altered = reader(packed);
        String msg = null;
        try {
            JarLookup.readJarEntry(altered, IMAGE_NAME, false);
        } catch (IOException e) {
            msg = e.getMessage();
        }
        c.equal("Bad File CRC", msg, "an altered stored entry");
        byte[] unchecked = drain(JarLookup.openJarEntry(altered, IMAGE_NAME, false), 100);
        c.that(unchecked.length == img.size && !same(fixture(IMAGE), unchecked), "opened unchecked");

        // Threshold -1 copies every kept entry unchanged.
        out = new ByteArrayOutputStream();
        c.that(r.writeRepacked(out, -1, null), "the repack without progress");
        q = reader(out.toByteArray());
        img = (ZipArchiveEntry) JarLookup.findJarEntry(q, IMAGE_NAME, false);
        c.equal(8, img.method, "threshold -1 keeps the image deflated");
        c.that(same(fixture(IMAGE), JarLookup.readJarEntry(q, IMAGE_NAME, false)), "and it reads back");
        p = new Progress();
        p.stopAt = 3;
        c.that(!r.writeRepacked(new ByteArrayOutputStream(), 5, p), "a progress that says stop ends the repack");
        c.equal(3, p.calls, "at once");
        r.close();
    }

    // ---- helpers ----

    /** Byte arrays with equal contents. */
    static boolean same(byte[] a, byte[] b) {
        return a != null && b != null && a.length == b.length && same(a, 0, b, 0, a.length);
    }

    /** n equal bytes from a[i] and b[j]. */
    static boolean same(byte[] a, int i, byte[] b, int j, int n) {
        for (int k = 0; k < n; k++) {
            if (a[i + k] != b[j + k]) {
                return false;
            }
        }
        return true;
    }
}
