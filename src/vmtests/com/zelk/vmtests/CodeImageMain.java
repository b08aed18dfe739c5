/*
 * Start class that plays the installer's and the launcher's parts for code image files. Each
 * argument is one step; paths are in the device's file system:
 *   write:<jar>:<image>          compile the JAR into the image file (install)
 *   run:<jar>:<image>:<class>    load the image (launch) and run the class (a Runnable)
 *   lookup:<jar>:<image>         load the image and look every class file's class up by name
 *   damage:<jar>:<image>         refusal codes of damaged copies, then the launcher's fallback
 *   fuzz:<image>:<rounds>        forged mutants (digest recomputed) through the loader's checks
 *   digest                       the SHA-256 fed in pieces against the FIPS 180 vectors
 *   arrays                       makes a thousand array classes, so that the classes a later
 *                                load makes lie elsewhere than in the process that wrote the image
 * Ends with "code image done".
 */
package com.zelk.vmtests;

import com.zelk.io.ArchiveEntry;
import com.zelk.io.DeflatingOutputStream;
import com.zelk.io.InflatingInputStream;
import com.zelk.io.JarLookup;
import com.zelk.io.NativeFile;
import com.zelk.io.ZipArchiveReader;
import com.zelk.loader.CodeBlockArray;
import com.zelk.loader.CompilerFailure;
import com.zelk.loader.ImageDigest;
import com.zelk.loader.ImageFormatException;
import com.zelk.loader.ImageLoader;
import com.zelk.loader.SuiteCompiler;
import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Random;

public final class CodeImageMain {
    /** Runs every argument in turn. */
    public static void main(String[] args) {
        for (int i = 0; i < args.length; i++) {
            String a = args[i];
            String[] p = split(a);
            try {
                if (p[0].equals("write")) {
                    SuiteCompiler.compileToFile(JarLookup.openJarFile(p[1]), p[2], null);
                    System.out.println("image " + p[2] + " written: " + (NativeFile.fileSize(p[2]) > 0));
                } else if (p[0].equals("run")) {
                    SuiteCompiler.loadImageFile(JarLookup.openJarFile(p[1]), p[2]);
                    System.out.println("image " + p[2] + " loaded");
                    Runnable r = (Runnable) Class.forName(p[3]).newInstance();
                    r.run();
                } else if (p[0].equals("pages")) {
                    System.out.println("pages: " + CodePages.walk(p[1], p[2], p[3]));
                } else if (p[0].equals("lookup")) {
                    lookup(p[1], p[2]);
                } else if (p[0].equals("damage")) {
                    damage(p[1], p[2]);
                } else if (p[0].equals("arrays")) {
                    System.out.println("arrays: " + makeArrayClasses() + " made");
                } else if (p[0].equals("fuzz")) {
                    fuzz(p[1], Integer.parseInt(p[2]));
                } else if (p[0].equals("digest")) {
                    digestVectors();
                } else {
                    System.out.println("unknown argument " + a);
                }
            } catch (CompilerFailure f) {
                System.out.println("image " + a + ": CompilerFailure " + f.code);
            } catch (Throwable t) {
                System.out.println("image " + a + ": " + t);
            }
        }
        System.out.println("code image done");
    }

    /**
     * Makes the array classes of 1 to 255 dimensions of four element types (the registry keeps
     * such classes in memory of its own, apart from the heap); returns how many it found.
     */
    static int makeArrayClasses() throws ClassNotFoundException {
        String[] elements = {"I", "J", "Ljava.lang.Object;", "Ljava.lang.String;"};
        int made = 0;
        for (int e = 0; e < elements.length; e++) {
            StringBuffer name = new StringBuffer(elements[e]);
            for (int d = 1; d <= 255; d++) {
                name.insert(0, '[');
                if (Class.forName(name.toString()).getName().equals(name.toString())) {
                    made++;
                }
            }
        }
        return made;
    }

    /**
     * The digest that seals image files, fed in uneven pieces (1, 2, 3, ... bytes, then the
     * rest), against the vectors of FIPS 180: "abc", the 448-bit message and a million 'a';
     * each vector twice through one digest, which starts again after each result.
     */
    static void digestVectors() {
        StringBuffer million = new StringBuffer();
        for (int i = 0; i < 1000; i++) {
            million.append("aaaaaaaaaa");
        }
        String m = million.toString();
        million.setLength(0);
        for (int i = 0; i < 100; i++) {
            million.append(m);
        }
        String[][] vectors = {
            {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
            {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
            {"million a", million.toString(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
            {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        };
        ImageDigest d = new ImageDigest();
        StringBuffer out = new StringBuffer("digest:");
        for (int v = 0; v < vectors.length; v++) {
            byte[] data = vectors[v][1].getBytes();
            boolean ok = true;
            for (int round = 0; round < 2; round++) {
                int at = 0;
                for (int piece = 1 + round; at < data.length; piece += 1 + round) {
                    int n = piece < data.length - at ? piece : data.length - at;
                    // Past a few dozen pieces the rest goes in large uneven ones.
                    if (piece > 40) {
                        n = data.length - at < 65537 ? data.length - at : 65537;
                    }
                    d.update(data, at, n);
                    at += n;
                }
                ok &= hex(d.finish()).equals(vectors[v][2]);
            }
            out.append(' ').append(vectors[v][0]).append(ok ? " ok" : " WRONG");
        }
        System.out.println(out);
    }

    /** Lower-case hex of bytes. */
    private static String hex(byte[] b) {
        return ToneTest.hex(b).toLowerCase();
    }

    /** The parts of an argument between colons. */
    private static String[] split(String a) {
        java.util.Vector v = new java.util.Vector();
        int from = 0;
        for (int k = a.indexOf(':'); k >= 0; k = a.indexOf(':', from)) {
            v.addElement(a.substring(from, k));
            from = k + 1;
        }
        v.addElement(a.substring(from));
        String[] s = new String[v.size()];
        v.copyInto(s);
        return s;
    }

    /**
     * Loads the image and looks every class file's class up by name, then compiles the JAR in
     * memory and looks them up again: both must find the same classes (classes of APIs the
     * library lacks fail in both).
     */
    private static void lookup(String jarPath, String image) throws Exception, CompilerFailure {
        ZipArchiveReader jar = JarLookup.openJarFile(jarPath);
        SuiteCompiler.loadImageFile(jar, image);
        String loaded = lookupAll(jar);
        SuiteCompiler.compileInMemory(jar, null, 0);
        String compiled = lookupAll(jar);
        System.out.println("lookup " + jarPath + ": " + (loaded.equals(compiled) ? "image and memory agree, " + loaded
                : "image " + loaded + " but memory " + compiled));
    }

    /** The number of class files whose class Class.forName finds, and the names of the others. */
    private static String lookupAll(ZipArchiveReader jar) {
        ArchiveEntry[] entries = jar.entries();
        int found = 0;
        StringBuffer missing = new StringBuffer();
        for (int i = 0; i < entries.length; i++) {
            String n = entries[i].name;
            if (!n.endsWith(".class")) {
                continue;
            }
            String name = n.substring(0, n.length() - 6).replace('/', '.');
            try {
                if (Class.forName(name).getName().equals(name)) {
                    found++;
                }
            } catch (Throwable t) {
                missing.append(' ').append(name).append('=').append(t.getClass().getName());
            }
        }
        return found + " found" + (missing.length() == 0 ? "" : ", not:" + missing);
    }

    /** The bytes of a file. */
    private static byte[] read(String path) throws Exception {
        InputStream in = NativeFile.openInputStream(path, NativeFile.READ, 0);
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        byte[] buf = new byte[4096];
        for (int n = in.read(buf); n > 0; n = in.read(buf)) {
            b.write(buf, 0, n);
        }
        in.close();
        return b.toByteArray();
    }

    /** Writes bytes to a file. */
    private static void write(String path, byte[] data) throws Exception {
        if (NativeFile.isFile(path)) {
            NativeFile.delete(path);
        }
        OutputStream out = NativeFile.openOutputStream(path, NativeFile.WRITE, 0);
        out.write(data);
        out.close();
    }

    /** A copy of the image with its digest computed again (a forged but sealed file). */
    private static byte[] reseal(byte[] f) throws Exception {
        byte[] d = ImageLoader.sealOf(f);
        System.arraycopy(d, 0, f, f.length - 32, 32);
        return f;
    }

    /** Stores a big-endian word. */
    private static void putWord(byte[] f, int at, int v) {
        f[at] = (byte) (v >> 24);
        f[at + 1] = (byte) (v >> 16);
        f[at + 2] = (byte) (v >> 8);
        f[at + 3] = (byte) v;
    }

    /** The refusal code of an image, or 0 when it is accepted. */
    private static int codeOf(byte[] f) throws Exception {
        try {
            ImageLoader.verify(f, SuiteCompiler.HEADER_VALUE);
            return 0;
        } catch (ImageFormatException e) {
            return e.code;
        }
    }

    /** Damaged copies: each refused with its code, then loaded by the launcher's fallback. */
    private static void damage(String jarPath, String image) throws Exception, CompilerFailure {
        byte[] good = read(image);
        int n = good.length;
        String[] names = {"intact", "empty", "magic only", "header only", "half", "one byte short",
            "flipped header bit", "flipped body bit", "flipped tail bit", "flipped digest bit",
            "class file magic", "other build", "header value 1", "tail offset past the end"};
        StringBuffer codes = new StringBuffer();
        for (int k = 0; k < names.length; k++) {
            byte[] f;
            switch (k) {
                case 0: f = copy(good, n); break;
                case 1: f = new byte[0]; break;
                case 2: f = copy(good, 4); break;
                case 3: f = copy(good, 28); break;
                case 4: f = copy(good, n / 2); break;
                case 5: f = copy(good, n - 1); break;
                case 6: f = flip(good, 17); break;
                case 7: f = flip(good, 40); break;
                case 8: f = flip(good, n - 40); break;
                case 9: f = flip(good, n - 5); break;
                case 10: f = copy(good, n); putWord(f, 0, 0xCAFEBABE); break;
                case 11: f = copy(good, n); putWord(f, 4, ImageLoader.word(f, 4) ^ 1); reseal(f); break;
                case 12: f = copy(good, n); putWord(f, 12, 1); reseal(f); break;
                default: f = copy(good, n); putWord(f, 24, n); reseal(f); break;
            }
            codes.append(' ').append(names[k]).append('=').append(codeOf(f));
        }
        System.out.println("damage codes:" + codes);
        // The launcher: a refused image is compiled again in memory and runs.
        String bad = image + ".bad";
        write(bad, flip(good, n - 40));
        ZipArchiveReader jar = JarLookup.openJarFile(jarPath);
        try {
            SuiteCompiler.loadImageFile(jar, bad);
            System.out.println("damage: damaged image loaded");
        } catch (CompilerFailure f) {
            System.out.println("damage: load refused with CompilerFailure " + f.code);
        }
        byte[] other = copy(good, n);
        putWord(other, 0, 0xCAFEBABE);
        write(bad, other);
        try {
            SuiteCompiler.loadImageFile(jar, bad);
            System.out.println("damage: image of another magic loaded");
        } catch (CompilerFailure f) {
            System.out.println("damage: image of another magic CompilerFailure " + f.code);
        }
        try {
            SuiteCompiler.loadImageFile(jar, image + ".absent");
        } catch (CompilerFailure f) {
            System.out.println("damage: missing image CompilerFailure " + f.code);
        }
        SuiteCompiler.compileInMemory(jar, null, 0);
        System.out.println("damage: compiled in memory instead");
    }

    /** A copy of the first len bytes. */
    private static byte[] copy(byte[] f, int len) {
        byte[] c = new byte[len];
        System.arraycopy(f, 0, c, 0, len);
        return c;
    }

    /** A copy with one bit of byte at flipped. */
    private static byte[] flip(byte[] f, int at) {
        byte[] c = copy(f, f.length);
        c[at] ^= 0x10;
        return c;
    }

    /**
     * Forged mutants: the body inflated, bytes of it or of the tail changed, set or cut, the
     * body deflated again and the digest recomputed, so the loader's own checks are what
     * stands between the mutant and the runtime. Every mutant must load into blocks or be
     * refused with ImageFormatException.
     */
    private static void fuzz(String image, int rounds) throws Exception {
        byte[] good = read(image);
        int tail = ImageLoader.word(good, 24);
        byte[] body = inflate(good, 28, tail - 28);
        byte[] tailBytes = copy2(good, tail, good.length - 32 - tail);
        Random random = new Random(17);
        int accepted = 0;
        int refused = 0;
        int unexpected = 0;
        for (int r = 0; r < rounds; r++) {
            byte[] b = copy(body, body.length);
            byte[] t = copy(tailBytes, tailBytes.length);
            int what = random.nextInt(6);
            int edits = 1 + random.nextInt(4);
            for (int e = 0; e < edits; e++) {
                byte[] x = what % 2 == 0 ? b : t;
                if (x.length == 0) {
                    continue;
                }
                int at = random.nextInt(x.length) & (what < 4 ? ~0 : ~3);
                if (what < 2) {
                    x[at] ^= (byte) (1 << random.nextInt(8));
                } else if (what < 4) {
                    x[at] = (byte) random.nextInt(256);
                } else if (at + 4 <= x.length) {
                    putWord(x, at, random.nextInt(3) == 0 ? -1 : random.nextInt(1 << (1 + random.nextInt(30))));
                }
            }
            if (random.nextInt(8) == 0) {
                b = copy(b, random.nextInt(b.length + 1));
            }
            byte[] f = assemble(good, deflate(b), t);
            try {
                ImageLoader.checkBlocks(f, SuiteCompiler.HEADER_VALUE, new CodeBlockArray());
                accepted++;
            } catch (ImageFormatException e) {
                refused++;
            } catch (Throwable e) {
                unexpected++;
                System.out.println("fuzz: unexpected " + e + " in round " + r);
            }
        }
        System.out.println("fuzz: " + rounds + " rounds, " + unexpected + " unexpected"
                + (accepted + refused == rounds ? "" : ", rounds lost"));
        System.out.println("fuzz: " + refused + " refused, " + accepted + " accepted");
    }

    /** A copy of len bytes from off. */
    private static byte[] copy2(byte[] f, int off, int len) {
        byte[] c = new byte[len];
        System.arraycopy(f, off, c, 0, len);
        return c;
    }

    /** The inflated bytes of a raw deflate range. */
    private static byte[] inflate(byte[] f, int off, int len) throws Exception {
        InflatingInputStream in = new InflatingInputStream(f, off, len);
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        byte[] buf = new byte[4096];
        for (int n = in.read(buf); n > 0; n = in.read(buf)) {
            b.write(buf, 0, n);
        }
        in.close();
        return b.toByteArray();
    }

    /** Raw deflate of data. */
    private static byte[] deflate(byte[] data) throws Exception {
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        DeflatingOutputStream d = new DeflatingOutputStream(b);
        d.write(data, 0, data.length);
        d.close();
        return b.toByteArray();
    }

    /** An image of the header of good, a body and a tail, sealed. */
    private static byte[] assemble(byte[] good, byte[] body, byte[] tail) throws Exception {
        byte[] f = new byte[28 + body.length + tail.length + 32];
        System.arraycopy(good, 0, f, 0, 28);
        putWord(f, 24, 28 + body.length);
        System.arraycopy(body, 0, f, 28, body.length);
        System.arraycopy(tail, 0, f, 28 + body.length, tail.length);
        return reseal(f);
    }
}
