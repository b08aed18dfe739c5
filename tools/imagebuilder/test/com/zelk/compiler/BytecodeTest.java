/*
 * The compiler's bytecode table over real code: every method of the class library and of the
 * shared suites must split into instructions by Bytecode's lengths exactly up to its end, and
 * every branch and switch target it reads must be the start of an instruction, with the
 * lookupswitch keys ascending. The class files are read here on their own, without the
 * compiler, so that the table is checked against code it did not shape.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.BitSet;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;

class BytecodeTest {
    /** The library's and the suites' methods decode into instructions whose targets are instructions. */
    @Test
    void everyMethodOfTheLibraryAndTheSuitesDecodes() throws IOException {
        List<Path> jars = new ArrayList<>();
        jars.add(Harness.classesJar());
        try (Stream<Path> s = Files.walk(Harness.sharedDir().resolve("suites"))) {
            s.filter(p -> p.toString().endsWith(".jar")).sorted().forEach(jars::add);
        }
        List<String> faults = new ArrayList<>();
        int[] counts = new int[3];
        for (Path jar : jars) {
            for (Map.Entry<String, byte[]> c : Harness.readClasses(jar).entrySet()) {
                for (byte[] code : codes(c.getValue())) {
                    String fault = check(code, counts);
                    if (fault != null) {
                        faults.add(jar.getFileName() + " " + c.getKey() + ": " + fault);
                    }
                }
            }
        }
        assertEquals(List.of(), faults, "methods the table cannot decode");
        assertTrue(counts[0] > 5000 && counts[1] > 10000 && counts[2] > 50,
                "methods, branches and switches seen: " + counts[0] + ", " + counts[1] + ", " + counts[2]);
    }

    /** Checks one method's code; counts it, its branches and switches; the fault or null. */
    private static String check(byte[] code, int[] counts) {
        counts[0]++;
        BitSet starts = new BitSet();
        int p = 0;
        while (p < code.length) {
            int op = code[p] & 0xff;
            int n = Bytecode.length(code, p, 0, code.length);
            if (op > Bytecode.JSR_W || n <= 0) {
                return "opcode " + op + " at " + p + " has no length (" + n + ")";
            }
            starts.set(p);
            p += n;
        }
        for (p = starts.nextSetBit(0); p >= 0; p = starts.nextSetBit(p + 1)) {
            int op = code[p] & 0xff;
            if (Bytecode.isBranch(op)) {
                counts[1]++;
                int t = p + Bytecode.branchOffset(code, p);
                if (t < 0 || !starts.get(t)) {
                    return "branch at " + p + " to " + t + ", not an instruction";
                }
            } else if (Bytecode.branchOffset(code, p) != 0) {
                return "opcode " + op + " at " + p + " has a branch offset but is no branch";
            }
            if (op == Bytecode.TABLESWITCH || op == Bytecode.LOOKUPSWITCH) {
                counts[2]++;
                int targets = Bytecode.switchTargets(code, p);
                int end = op == Bytecode.TABLESWITCH ? ((p + 4) & ~3) + 12 + 4 * (targets - 1)
                        : ((p + 4) & ~3) + 8 + 8 * (targets - 1);
                if (end != p + Bytecode.length(code, p, 0, code.length)) {
                    return "switch at " + p + " has " + targets + " targets, not what its length holds";
                }
                for (int i = 0; i < targets; i++) {
                    int t = p + Bytecode.switchOffset(code, p, i);
                    if (t < 0 || !starts.get(t)) {
                        return "switch at " + p + " target " + i + " at " + t + ", not an instruction";
                    }
                    if (op == Bytecode.LOOKUPSWITCH && i > 1
                            && Bytecode.switchKey(code, p, i) <= Bytecode.switchKey(code, p, i - 1)) {
                        return "lookupswitch at " + p + " keys out of order at case " + i;
                    }
                }
            }
        }
        return null;
    }

    /** The code of every Code attribute of a class file's methods. */
    private static List<byte[]> codes(byte[] classFile) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(classFile));
        in.readInt();
        in.readUnsignedShort();
        in.readUnsignedShort();
        int count = in.readUnsignedShort();
        String[] utf = new String[count];
        for (int i = 1; i < count; i++) {
            int tag = in.readUnsignedByte();
            if (tag == 1) {
                utf[i] = in.readUTF();
            } else if (tag == 5 || tag == 6) {
                in.readLong();
                i++;
            } else {
                in.skipBytes(tag == 7 || tag == 8 || tag == 16 ? 2 : tag == 15 ? 3 : 4);
            }
        }
        in.skipBytes(6);
        in.skipBytes(2 * in.readUnsignedShort());
        List<byte[]> out = new ArrayList<>();
        for (int kind = 0; kind < 2; kind++) {
            int members = in.readUnsignedShort();
            for (int m = 0; m < members; m++) {
                in.skipBytes(6);
                int attributes = in.readUnsignedShort();
                for (int a = 0; a < attributes; a++) {
                    String name = utf[in.readUnsignedShort()];
                    byte[] body = new byte[in.readInt()];
                    in.readFully(body);
                    if (kind == 1 && "Code".equals(name)) {
                        DataInputStream c = new DataInputStream(new ByteArrayInputStream(body));
                        c.readInt();
                        byte[] code = new byte[c.readInt()];
                        c.readFully(code);
                        out.add(code);
                    }
                }
            }
        }
        return out;
    }
}
