/*
 * Switch methods whose code continues in another code area: 200 methods m(k) with a 40-label
 * switch onto three returns (a tableswitch, and a lookupswitch of large sparse keys), and
 * lookupswitches of 500 to 8,000 sparse keys, compiled into a stream image (the installer's
 * writer) and into the in-memory code space (a launch without an image). Areas opened in the
 * middle of a switch's code or of the returns after it must hold what is still emitted, so
 * every method gets its code: none is left with the stub that throws.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Function;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class SwitchAreaTest {
    static final int PUBLIC = 0x0001;
    static final int STATIC = 0x0008;
    static final int ILOAD_0 = 0x1a;
    static final int SIPUSH = 0x11;
    static final int IRETURN = 0xac;
    static final int TABLESWITCH = 0xaa;
    static final int LOOKUPSWITCH = 0xab;

    /** The installer's image builder, its groups kept in memory as blocks leave its ring. */
    static final class StreamImage extends StreamImageBuilder {
        StreamImage() {
            super(null);
            setGroupOutput(new DataOutputStream(new ByteArrayOutputStream()));
        }
    }

    @AfterEach
    void reset() {
        BytecodeCompiler.setBackEnd(null);
        BytecodeCompiler.setOptions(0);
        CodeWriter.setCurrent(null);
        CodeWriter.setHeap(null);
    }

    /**
     * Code of static int m(int k): a switch on k (keys ascending; a tableswitch when dense)
     * whose label i goes to the return of value 100 + i % 2 and whose default returns 102.
     */
    static ClassFileAssembler.Code switchMethod(ClassFileAssembler a, int[] keys, boolean table, int base) {
        List<Integer> b = new ArrayList<>();
        b.add(ILOAD_0);
        int at = b.size();
        b.add(table ? TABLESWITCH : LOOKUPSWITCH);
        while (b.size() % 4 != 0) {
            b.add(0);
        }
        int n = keys.length;
        int body = b.size() + (table ? 12 + 4 * n : 8 + 8 * n);
        // Three returns after the switch: sipush v; ireturn (4 bytes each).
        int[] returns = {body, body + 4, body + 8};
        word(b, returns[2] - at);
        if (table) {
            word(b, keys[0]);
            word(b, keys[n - 1]);
            for (int i = 0; i < n; i++) {
                word(b, returns[i % 2] - at);
            }
        } else {
            word(b, n);
            for (int i = 0; i < n; i++) {
                word(b, keys[i]);
                word(b, returns[i % 2] - at);
            }
        }
        for (int r = 0; r < 3; r++) {
            int v = base + r;
            b.add(SIPUSH);
            b.add((v >> 8) & 0xff);
            b.add(v & 0xff);
            b.add(IRETURN);
        }
        int[] bytes = b.stream().mapToInt(Integer::intValue).toArray();
        ClassFileAssembler.Code c = a.code(1, 1, bytes);
        for (int r : returns) {
            c.frame(r, new int[] {ClassFileAssembler.INT}, new int[0]);
        }
        return c;
    }

    static void word(List<Integer> b, int v) {
        b.add((v >>> 24) & 0xff);
        b.add((v >>> 16) & 0xff);
        b.add((v >>> 8) & 0xff);
        b.add(v & 0xff);
    }

    /** Keys 0..n-1 of a tableswitch. */
    static int[] dense(int n) {
        int[] k = new int[n];
        for (int i = 0; i < n; i++) {
            k[i] = i;
        }
        return k;
    }

    /** n large sparse keys over the int range, none a rotated immediate, ascending. */
    static int[] sparse(int n, int salt) {
        int[] k = new int[n];
        long step = 4_000_000_000L / n;
        for (int i = 0; i < n; i++) {
            k[i] = (int) (-2_000_000_000L + i * step + (salt * 7919L + i * 31L) % (step / 2)) | 0x10001;
        }
        return k;
    }

    /** The classes of the switch suite: v.Table, v.Lookup (200 methods each) and v.Big. */
    static Map<String, byte[]> switchClasses() {
        Map<String, byte[]> out = new LinkedHashMap<>();
        ClassFileAssembler table = new ClassFileAssembler("v/Table", "java/lang/Object", PUBLIC);
        ClassFileAssembler lookup = new ClassFileAssembler("v/Lookup", "java/lang/Object", PUBLIC);
        for (int i = 0; i < 200; i++) {
            table.addMethod(PUBLIC | STATIC, "m" + i, "(I)I", switchMethod(table, dense(40), true, 3 * i));
            lookup.addMethod(PUBLIC | STATIC, "m" + i, "(I)I", switchMethod(lookup, sparse(40, i), false, 3 * i));
        }
        ClassFileAssembler big = new ClassFileAssembler("v/Big", "java/lang/Object", PUBLIC);
        for (int n : new int[] {500, 2000, 8000}) {
            big.addMethod(PUBLIC | STATIC, "m" + n, "(I)I", switchMethod(big, sparse(n, n), false, n));
        }
        out.put("v.Table", table.bytes());
        out.put("v.Lookup", lookup.bytes());
        out.put("v.Big", big.bytes());
        return out;
    }

    static Stream<Arguments> writers() {
        return Stream.of(
            Arguments.of("stream image", (Function<WriterTest.FakeHeap, CodeWriter>) heap -> new StreamImage()),
            Arguments.of("in memory", (Function<WriterTest.FakeHeap, CodeWriter>) heap ->
                new MemoryCodeSpace(new MemoryCodeSpaceTest.FakeBlocks(heap))));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("writers")
    void everySwitchMethodGetsItsCode(String name, Function<WriterTest.FakeHeap, CodeWriter> sink) throws Exception {
        Harness.bootLibrary();
        WriterTest.installArmSink(sink);
        int failedBefore = ArmCodeGenerator.failedTranslations;
        int switchesBefore = ArmCodeGenerator.areaSwitches;
        Map<String, ClassDescriptor> defined = Harness.defineAndLink(switchClasses());
        assertEquals(List.of(), Harness.failures());
        assertEquals(0, ArmCodeGenerator.failedTranslations - failedBefore,
            "methods left with the stub that throws, the last " + ArmCodeGenerator.lastFailure);
        assertTrue(ArmCodeGenerator.areaSwitches - switchesBefore >= 3,
            "methods continued in other code areas: " + (ArmCodeGenerator.areaSwitches - switchesBefore));
        int stub = DiffImage.entry("throwIncompatibleClassChange");
        int methods = 0;
        for (ClassDescriptor c : defined.values()) {
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                assertTrue(m.code != 0 && m.code != stub && (m.code & 1) == 0,
                    c.name + "." + Linkage.methodName(m.nameKey) + " has code");
                methods++;
            }
        }
        assertEquals(403, methods);
    }
}
