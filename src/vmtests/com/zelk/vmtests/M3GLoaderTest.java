/*
 * The Loader over test-made M3G files: argument checks, user parameters turned into a
 * Hashtable, extra bytes after a file, external references resolved through the running
 * suite's resources (relative names against the referring file's folder), the reference loop
 * a -> b -> a refused, and mutated files giving roots or an IOException, nothing else.
 */
package com.zelk.vmtests;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Hashtable;
import javax.microedition.m3g.*;

import com.zelk.system.ClassSource;

public final class M3GLoaderTest implements VmTest {
    /** Resources from a table of names. */
    static final class Files extends ClassSource {
        final Hashtable files = new Hashtable();

        protected InputStream openEntry(String name) {
            byte[] b = (byte[]) files.get(name);
            return b == null ? null : new ByteArrayInputStream(b);
        }
    }

    private static final int GROUP = 9;

    /** A file of one Group with the user ID and no children. */
    static byte[] oneGroup(int userId) {
        M3GFileWriter w = new M3GFileWriter();
        w.add(GROUP, M3GFileWriter.group(userId, new int[0], new byte[0][], new int[0]));
        return w.file();
    }

    /** A file whose root Group (user ID 1) has the external reference as its child. */
    static byte[] referring(String uri) {
        M3GFileWriter w = new M3GFileWriter();
        int x = w.xref(uri);
        w.add(GROUP, M3GFileWriter.group(1, new int[0], new byte[0][], new int[] {x}));
        return w.file();
    }

    /** Runs the load and names what it throws (null for none). */
    static String fails(Runnable r) {
        try {
            r.run();
            return null;
        } catch (Throwable t) {
            return t.getClass().getName() + (t.getMessage() == null ? "" : ": " + t.getMessage());
        }
    }

    abstract static class Load implements Runnable {
        abstract Object3D[] load() throws IOException;

        public void run() {
            try {
                load();
            } catch (IOException e) {
                throw new RuntimeException("IOException: " + e.getMessage());
            }
        }
    }

    public void run(Check c) throws Throwable {
        final byte[] plain = oneGroup(33);
        Object[][] cases = {
            {"offset = length", "java.lang.IndexOutOfBoundsException", new Load() {
                Object3D[] load() throws IOException { return Loader.load(plain, plain.length); } }},
            {"offset -1", "java.lang.IndexOutOfBoundsException", new Load() {
                Object3D[] load() throws IOException { return Loader.load(plain, -1); } }},
            {"null data", "java.lang.NullPointerException", new Load() {
                Object3D[] load() throws IOException { return Loader.load((byte[]) null, 0); } }},
            {"null name", "java.lang.NullPointerException", new Load() {
                Object3D[] load() throws IOException { return Loader.load((String) null); } }},
            {"a relative XREF in a byte array",
                "java.lang.RuntimeException: IOException: XREF resource [b.m3g] has relative URI.", new Load() {
                Object3D[] load() throws IOException { return Loader.load(referring("b.m3g"), 0); } }},
            {"bytes that are no file", "java.lang.RuntimeException: IOException", new Load() {
                Object3D[] load() throws IOException { return Loader.load(new byte[] {1, 2, 3, 4}, 0); } }},
        };
        for (int i = 0; i < cases.length; i++) {
            String got = fails((Runnable) cases[i][2]);
            String want = (String) cases[i][1];
            c.that(got != null && got.startsWith(want), cases[i][0] + " (" + got + ")");
        }

        Object3D[] roots = Loader.load(plain, 0);
        c.that(roots != null && roots.length == 1 && roots[0] instanceof Group
            && roots[0].getUserID() == 33, "a one-group file");
        byte[] longer = new byte[plain.length + 7];
        System.arraycopy(plain, 0, longer, 0, plain.length);
        roots = Loader.load(longer, 0);
        c.that(roots != null && roots[0].getUserID() == 33, "extra bytes after the file");

        M3GFileWriter w = new M3GFileWriter();
        w.add(GROUP, M3GFileWriter.group(4, new int[] {5, 9}, new byte[][] {{1, 2}, {}}, new int[0]));
        roots = Loader.load(w.file(), 0);
        Object uo = roots[0].getUserObject();
        c.that(uo instanceof Hashtable && ((Hashtable) uo).size() == 2, "user parameters become a Hashtable");
        byte[] v5 = (byte[]) ((Hashtable) uo).get(new Integer(5));
        byte[] v9 = (byte[]) ((Hashtable) uo).get(new Integer(9));
        c.that(v5 != null && v5.length == 2 && v5[0] == 1 && v5[1] == 2, "parameter 5 is {1, 2}");
        c.that(v9 != null && v9.length == 0, "parameter 9 is empty");

        ClassSource before = ClassSource.current();
        Files files = new Files();
        ClassSource.install(files);
        try {
            files.files.put("dir/a.m3g", referring("b.m3g"));
            files.files.put("dir/b.m3g", oneGroup(22));
            roots = Loader.load("/dir/a.m3g");
            Group a = (Group) roots[0];
            c.that(a.getUserID() == 1 && a.getChildCount() == 1 && a.getChild(0).getUserID() == 22,
                "b.m3g is loaded from /dir/ and takes the reference's place");

            files.files.put("loop/a.m3g", referring("b.m3g"));
            files.files.put("loop/b.m3g", referring("a.m3g"));
            String loop = fails(new Load() {
                Object3D[] load() throws IOException { return Loader.load("/loop/a.m3g"); } });
            c.that(loop != null && loop.startsWith("java.lang.RuntimeException: IOException"),
                "the loop a -> b -> a is an IOException (" + loop + ")");
            files.files.put("self.m3g", referring("/self.m3g"));
            String self = fails(new Load() {
                Object3D[] load() throws IOException { return Loader.load("/self.m3g"); } });
            c.that(self != null && self.startsWith("java.lang.RuntimeException: IOException"),
                "a file referring to itself is an IOException (" + self + ")");
            // A chain deeper than the cap: d0 -> d1 -> ... each a new name.
            for (int i = 0; i < 40; i++) {
                files.files.put("deep/d" + i + ".m3g", referring("d" + (i + 1) + ".m3g"));
            }
            String deep = fails(new Load() {
                Object3D[] load() throws IOException { return Loader.load("/deep/d0.m3g"); } });
            c.that(deep != null && deep.startsWith("java.lang.RuntimeException: IOException"),
                "a chain of 40 references is refused (" + deep + ")");
        } finally {
            ClassSource.install(before);
        }

        // Mutants: every byte of a small file flipped in turn gives roots, null or an IOException.
        M3GFileWriter mw = new M3GFileWriter();
        int leaf = mw.add(GROUP, M3GFileWriter.group(2, new int[] {1}, new byte[][] {{7}}, new int[0]));
        mw.add(GROUP, M3GFileWriter.group(3, new int[0], new byte[0][], new int[] {leaf}));
        byte[] file = mw.file();
        int bad = 0;
        String first = null;
        for (int i = 0; i < file.length; i++) {
            byte[] m = new byte[file.length];
            System.arraycopy(file, 0, m, 0, m.length);
            m[i] ^= (byte) (i % 2 == 0 ? 0xFF : 0x01);
            try {
                Loader.load(m, 0);
            } catch (IOException e) {
                // refused: fine
            } catch (Throwable t) {
                bad++;
                if (first == null) {
                    first = "byte " + i + ": " + t;
                }
            }
        }
        c.that(bad == 0, "mutated files give roots or an IOException (" + first + ")");
    }
}
