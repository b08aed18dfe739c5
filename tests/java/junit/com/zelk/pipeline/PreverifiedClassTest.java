/*
 * Checks the output of the Java pipeline: classes compiled by ecj at the CLDC level and
 * preverified by ProGuard must be version 47 class files whose branching methods carry a
 * StackMap attribute, since the verifier and the code generator depend on both.
 */
package com.zelk.pipeline;

import static org.junit.jupiter.api.Assertions.*;

import java.io.*;
import java.nio.file.*;
import java.util.*;
import java.util.zip.*;
import org.junit.jupiter.api.Test;

class PreverifiedClassTest {
    /** What the test needs of one class file: its version and, per method, its code attributes. */
    static final class ClassSummary {
        int major;
        int minor;
        final Map<String, List<String>> codeAttributes = new HashMap<>();
    }

    static byte[] entry(Path jar, String name) throws IOException {
        try (ZipFile zip = new ZipFile(jar.toFile())) {
            ZipEntry e = zip.getEntry(name);
            assertNotNull(e, name + " missing from " + jar);
            try (InputStream in = zip.getInputStream(e)) {
                return in.readAllBytes();
            }
        }
    }

    /** Reads the constant pool, the methods and the attributes nested in their Code. */
    static ClassSummary summarize(byte[] bytes) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(bytes));
        assertEquals(0xCAFEBABE, in.readInt(), "magic");
        ClassSummary s = new ClassSummary();
        s.minor = in.readUnsignedShort();
        s.major = in.readUnsignedShort();
        int count = in.readUnsignedShort();
        String[] utf8 = new String[count];
        for (int i = 1; i < count; i++) {
            int tag = in.readUnsignedByte();
            switch (tag) {
                case 1: utf8[i] = in.readUTF(); break;
                case 3: case 4: in.readInt(); break;
                case 5: case 6: in.readLong(); i++; break;
                case 7: case 8: in.readUnsignedShort(); break;
                case 9: case 10: case 11: case 12: in.readInt(); break;
                default: fail("unexpected constant tag " + tag);
            }
        }
        in.skipBytes(6);
        in.skipBytes(2 * in.readUnsignedShort());
        int fields = in.readUnsignedShort();
        for (int f = 0; f < fields; f++) {
            in.skipBytes(6);
            skipAttributes(in);
        }
        int methods = in.readUnsignedShort();
        for (int m = 0; m < methods; m++) {
            in.skipBytes(2);
            String name = utf8[in.readUnsignedShort()];
            in.skipBytes(2);
            List<String> nested = new ArrayList<>();
            int attrs = in.readUnsignedShort();
            for (int a = 0; a < attrs; a++) {
                String an = utf8[in.readUnsignedShort()];
                int len = in.readInt();
                if (!an.equals("Code")) {
                    in.skipBytes(len);
                    continue;
                }
                in.skipBytes(4);
                in.skipBytes(in.readInt());
                in.skipBytes(8 * in.readUnsignedShort());
                int codeAttrs = in.readUnsignedShort();
                for (int c = 0; c < codeAttrs; c++) {
                    nested.add(utf8[in.readUnsignedShort()]);
                    in.skipBytes(in.readInt());
                }
            }
            s.codeAttributes.put(name, nested);
        }
        return s;
    }

    static void skipAttributes(DataInputStream in) throws IOException {
        int n = in.readUnsignedShort();
        for (int i = 0; i < n; i++) {
            in.skipBytes(2);
            in.skipBytes(in.readInt());
        }
    }

    static Path javaDir() {
        String dir = System.getenv("ZELK_JAVA_DIR");
        assertNotNull(dir, "ZELK_JAVA_DIR is set by CTest");
        return Paths.get(dir);
    }

    @Test
    void suiteClassIsPreverifiedVersion47() throws IOException {
        ClassSummary s = summarize(entry(javaDir().resolve("suites/pipeline_fixture.jar"),
                "com/zelk/test/Branches.class"));
        assertEquals(47, s.major);
        assertEquals(0, s.minor);
        assertTrue(s.codeAttributes.get("sumOdd").contains("StackMap"),
                "sumOdd has a StackMap: " + s.codeAttributes);
        assertFalse(s.codeAttributes.get("<init>").contains("StackMap"),
                "a straight-line constructor needs no frames");
    }

    @Test
    void libraryClassesAreVersion47() throws IOException {
        for (String name : new String[] {"java/lang/Object.class", "java/lang/String.class"}) {
            ClassSummary s = summarize(entry(javaDir().resolve("classes.jar"), name));
            assertEquals(47, s.major, name);
        }
    }
}
