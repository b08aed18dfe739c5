/*
 * Class resources: names relative to a class's package, absolute names, canonicalised paths,
 * class files refused and no class source at all, as seen by the running suite's class
 * source.
 */
package com.zelk.vmtests;

import com.zelk.system.ClassSource;
import java.io.ByteArrayInputStream;
import java.io.InputStream;

public final class ResourceTest implements VmTest {
    /** A class source that answers every entry with its own name and records what was asked. */
    static final class Recorder extends ClassSource {
        String asked;

        protected InputStream openEntry(String name) {
            asked = name;
            return new ByteArrayInputStream(name.getBytes());
        }
    }

    /** The entry name that a lookup through ResourceTest.class asked for, or null. */
    private static String entryFor(Recorder r, String name) {
        r.asked = null;
        InputStream in = ResourceTest.class.getResourceAsStream(name);
        return in == null ? null : r.asked;
    }

    public void run(Check c) {
        ClassSource before = ClassSource.current();
        ClassSource.install(null);
        c.that(ResourceTest.class.getResourceAsStream("/a.txt") == null, "no class source gives null");
        Recorder r = new Recorder();
        ClassSource.install(r);
        try {
            String[][] cases = {
                {"data.txt", "com/zelk/vmtests/data.txt"},
                {"/icons/a.png", "icons/a.png"},
                {"/a/../b.txt", "b.txt"},
                {"sub//x.bin", "com/zelk/vmtests/sub/x.bin"},
                {"/Game.class", null},
                {"Other.class", null},
            };
            for (int i = 0; i < cases.length; i++) {
                c.equal(cases[i][1], entryFor(r, cases[i][0]), "resource " + cases[i][0]);
            }
            c.that(r.asked == null, "a class file is refused before the source is asked");
            c.equal("java/lang/x", objectEntry(r), "a class of java.lang looks in java/lang");
        } finally {
            ClassSource.install(before);
        }
    }

    /** The entry that a relative lookup through Object.class asked for. */
    private static String objectEntry(Recorder r) {
        r.asked = null;
        Object.class.getResourceAsStream("x");
        return r.asked;
    }
}
