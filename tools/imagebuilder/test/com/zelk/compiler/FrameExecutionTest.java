/*
 * Runs method frames on an ARM emulator. Each configuration gets a prologue, a body that
 * reports the frame (fp - sp, the marker and caller's fp words, every argument read from its
 * home) and sets a result, and the epilogue. The code is linked at its image addresses
 * (0x40000000) with stand-ins of the runtime entries (0x3F000000) and a data area at
 * 0x55800000 (the time-slice flag word at +0x10 stays 0, the running thread's word at +0x14,
 * the monitor stand-ins log at +0x400, the bodies report at +0x800, the lock objects of
 * synchronized methods lie at +0x1000). The lock words hold another thread's record, so the
 * inline lock paths must hand both lock operations to the stand-ins. A trampoline calls each method with known arguments and
 * callee-saved values and reports what came back, so homes, layout, argument loads,
 * synchronized entry and exit and the restoring epilogues are checked by execution.
 */
package com.zelk.compiler;

import static com.zelk.compiler.ArmAssembler.*;
import static com.zelk.compiler.ArmFrame.*;
import static org.junit.jupiter.api.Assertions.*;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

class FrameExecutionTest {
    static final int OUT = 0x55800800;
    /** The receiver of every method (the lock of synchronized instance methods). */
    static final int THIS_LOCK = 0x55801000;
    /** What the class constant resolves to (the lock of static synchronized methods). */
    static final int CLASS_LOCK = 0x55801010;
    /** The lock words' owner: a thread other than the running one. */
    static final int OTHER_OWNER = 0x0BAD0B00;
    static final int CALLER_FP = 0x1200;
    static final int INT = 10;

    /** One frame configuration and what was learnt while emitting it. */
    static final class Method {
        final int stack, locals, args, flags, result;
        int entry;
        int frameSize;
        int marker;
        int[] homes = new int[6];
        int[] offsets = new int[6];

        Method(int stack, int locals, int args, int flags, int result) {
            this.stack = stack;
            this.locals = locals;
            this.args = args;
            this.flags = flags;
            this.result = result;
        }
    }

    static final Method[] METHODS = {
        new Method(2, 2, 1, ACC_STATIC, INT),
        new Method(1, 6, 6, 0, INT),
        new Method(1, 1, 1, ACC_STATIC | ACC_SYNCHRONIZED | MAKES_CALLS, INT),
        new Method(2, 40, 6, ACC_STATIC | MAKES_CALLS, TYPE_VOID),
        new Method(2, 5, 2, ACC_STATIC, INT),
        new Method(0, 0, 0, ACC_STATIC, TYPE_VOID),
        new Method(3, 3, 3, ACC_STATIC, INT),
        new Method(8, 10, 4, 0, INT),
        new Method(6, 8, 5, ACC_STATIC | ACC_SYNCHRONIZED | MAKES_CALLS, INT),
        new Method(2, 4, 4, ACC_SYNCHRONIZED | MAKES_CALLS, TYPE_LONG),
        new Method(1, 1, 1, MAKES_CALLS, TYPE_REFERENCE),
        new Method(1, 2, 2, ACC_STATIC | HAS_EXCEPTION_TABLE, INT),
        new Method(1, 1, 0, ACC_STATIC | STATIC_INITIALIZER | MAKES_CALLS, TYPE_VOID),
        new Method(4, 60, 3, ACC_SYNCHRONIZED | MAKES_CALLS | HAS_EXCEPTION_TABLE, INT),
        new Method(12, 6, 6, ACC_STATIC, TYPE_DOUBLE),
    };

    /** Argument word i passed to every method. */
    static int argument(int i) {
        return i == 0 ? THIS_LOCK : 1000 + 17 * i;
    }

    /** Emits the body that reports the frame into the method's slot of the data area. */
    static void body(Method m, int k) {
        int out = OUT + 64 * k;
        loadConstant(IP, out);
        sub(R1, FP, reg(SP));
        str(R1, IP, 0);
        ldr(R1, FP, -8);
        str(R1, IP, 4);
        ldr(R1, FP, -12);
        str(R1, IP, 8);
        for (int i = 0; i < m.args && i < 6; i++) {
            int r = homeRegister(LOCAL_ALIAS, i);
            m.homes[i] = r;
            if (r >= 0) {
                mov(R1, reg(r));
            } else {
                m.offsets[i] = frameSlotOffset(LOCAL_ALIAS, i);
                ldr(R1, SP, m.offsets[i]);
            }
            str(R1, IP, 16 + 4 * i);
        }
        boolean sync = (m.flags & ACC_SYNCHRONIZED) != 0;
        int low = sync ? R5 : R0;
        mov(low, imm(77));
        if (m.result == TYPE_LONG || m.result == TYPE_DOUBLE) {
            mov(sync ? R6 : R1, imm(78));
        }
    }

    static final String ENTRIES = String.join("\n",
            ".arm",
            ".section .zelkentries,\"ax\",%progbits",
            ".macro trap at",
            ".org \\at",
            ".word 0xe7f000f0",
            ".endm",
            ".org 0x100", "mov pc, lr",                       // checkStackLimit
            ".org 0x200", "mov pc, lr",                       // checkStackLimitFor
            ".org 0x300", "mov r1, #0xE0", "b log",            // monitorEnter
            ".org 0x400", "mov r1, #0xE1", "b log",            // monitorExit
            "trap 0x500", "trap 0x600", "trap 0x700", "trap 0x800",
            ".org 0x900",
            "log: ldr ip, =0x55800400",
            "ldr r2, [ip]",
            "add r3, ip, #4",
            "str r1, [r3, r2, lsl #2]",
            "add r2, r2, #1",
            "str r0, [r3, r2, lsl #2]",
            "add r2, r2, #1",
            "str r2, [ip]",
            "mov pc, lr",
            ".ltorg",
            ".section .zelkdata,\"aw\",%progbits",
            ".space 0x2000",
            ".text",
            // int zelk_call(void *fn, const int *args, int *state): state gets r0, r1, r4-r9, fp, sp delta
            ".global zelk_call",
            "zelk_call:",
            "push {r4-r11, lr}",
            "sub sp, sp, #16",
            "mov ip, r0",
            "mov lr, r1",
            "ldr r0, [lr, #16]", "str r0, [sp]",
            "ldr r0, [lr, #20]", "str r0, [sp, #4]",
            "str r2, [sp, #8]",
            "str sp, [sp, #12]",
            "mov r4, #0x40", "mov r5, #0x50", "mov r6, #0x60", "mov r7, #0x70",
            "mov r8, #0x80", "mov r9, #0x90", "mov fp, #0x1200", "mov sl, #0",
            "ldr r0, [lr]", "ldr r1, [lr, #4]", "ldr r2, [lr, #8]", "ldr r3, [lr, #12]",
            "mov lr, pc",
            "mov pc, ip",
            "ldr ip, [sp, #8]",
            "str r0, [ip]", "str r1, [ip, #4]",
            "str r4, [ip, #8]", "str r5, [ip, #12]", "str r6, [ip, #16]", "str r7, [ip, #20]",
            "str r8, [ip, #24]", "str r9, [ip, #28]", "str fp, [ip, #32]",
            "ldr r0, [sp, #12]", "sub r0, sp, r0", "str r0, [ip, #36]",
            "add sp, sp, #16",
            "pop {r4-r11, pc}",
            "");

    @Test
    void framesRunAndRestoreTheirCaller() throws Exception {
        EncoderHarness h = new EncoderHarness();
        List<Integer> tableLiterals = new ArrayList<>();
        for (int k = 0; k < METHODS.length; k++) {
            Method m = METHODS[k];
            for (int i = 0; i < 6; i++) {
                h.client.localIsReference[i] = 0;
            }
            int entry = emitPrologue(h.client, m.stack, m.locals, m.args, m.flags, m.result);
            m.entry = (m.flags & STATIC_INITIALIZER) != 0 ? bodyAddress() : entry;
            m.frameSize = frameSize();
            body(m, k);
            emitEpilogue(h.client, m.flags);
            if ((m.flags & HAS_EXCEPTION_TABLE) != 0) {
                int marker = h.client.exceptionLiteralMarker;
                m.marker = 0x00ABCD00 | marker;
                h.image.writeInt(h.client.exceptionLiteralSite, m.marker);
                tableLiterals.add(h.client.exceptionLiteralSite);
            } else {
                m.marker = (m.flags & ACC_SYNCHRONIZED) != 0 ? 2 : -1;
            }
        }
        assertEquals(2, tableLiterals.size());
        int end = position();
        for (TestImage.Fixup f : h.image.fixups) {
            if (f.kind().equals("symbol")) {
                h.image.writeInt(f.site(), CLASS_LOCK);
            }
        }
        byte[] code = h.image.bytes(0x40000000, end);
        Path dir = Files.createTempDirectory("zelk-frames");
        try {
            StringBuilder asm = new StringBuilder(ENTRIES);
            asm.append(".section .zelkcode,\"ax\",%progbits\n");
            for (int i = 0; i < code.length; i += 4) {
                int w = (code[i] & 0xFF) | (code[i + 1] & 0xFF) << 8 | (code[i + 2] & 0xFF) << 16
                        | code[i + 3] << 24;
                asm.append(String.format(".word 0x%08x\n", w));
            }
            Files.writeString(dir.resolve("frames.S"), asm);
            StringBuilder c = new StringBuilder("#include <stdio.h>\n#include <string.h>\n"
                    + "extern int zelk_call(unsigned fn, const int *args, int *state);\n"
                    + "static const unsigned entries[] = {");
            for (Method m : METHODS) {
                c.append(String.format("0x%08xu, ", m.entry));
            }
            c.append("};\nint main(void) {\n  int args[6];\n  for (int i = 0; i < 6; i++) args[i] = "
                    + "1000 + 17 * i;\n"
                    + "  args[0] = 0x" + Integer.toHexString(THIS_LOCK) + ";\n"
                    + "  *(volatile int *) 0x55800014 = 0x7e57;\n"
                    + "  volatile int *locks[2] = {(volatile int *) 0x" + Integer.toHexString(THIS_LOCK + 8)
                    + ", (volatile int *) 0x" + Integer.toHexString(CLASS_LOCK + 8) + "};\n"
                    + "  volatile int *log = (volatile int *) 0x55800400;\n"
                    + "  volatile int *out = (volatile int *) 0x" + Integer.toHexString(OUT) + ";\n"
                    + "  for (int k = 0; k < " + METHODS.length + "; k++) {\n"
                    + "    int state[10];\n    log[0] = 0;\n"
                    + "    *locks[0] = *locks[1] = 0x" + Integer.toHexString(OTHER_OWNER) + ";\n"
                    + "    zelk_call(entries[k], args, state);\n"
                    + "    printf(\"%d\", k);\n"
                    + "    for (int i = 0; i < 10; i++) printf(\" %x\", state[i]);\n"
                    + "    for (int i = 0; i < 10; i++) printf(\" %x\", out[16 * k + i]);\n"
                    + "    printf(\" %x\", log[0]);\n"
                    + "    for (int i = 0; i < log[0]; i++) printf(\" %x\", log[1 + i]);\n"
                    + "    printf(\" %x %x\", *locks[0], *locks[1]);\n"
                    + "    printf(\"\\n\");\n    fflush(stdout);\n  }\n  return 0;\n}\n");
            Files.writeString(dir.resolve("main.c"), c);
            ExecutionTest.exec(dir, "arm-linux-gnueabi-gcc", "-static", "-marm", "-O1", "-o", "prog",
                    "main.c", "frames.S", "-Wl,--section-start=.zelkentries=0x3f000000",
                    "-Wl,--section-start=.zelkcode=0x40000000",
                    "-Wl,--section-start=.zelkdata=0x55800000");
            String[] lines = ExecutionTest.exec(dir, "qemu-arm", "./prog").trim().split("\n");
            assertEquals(METHODS.length, lines.length);
            for (int k = 0; k < METHODS.length; k++) {
                check(METHODS[k], lines[k]);
            }
        } finally {
            try (var files = Files.walk(dir)) {
                files.sorted(java.util.Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
    }

    /** Checks one method's report line against its configuration. */
    static void check(Method m, String line) {
        String[] f = line.trim().split(" ");
        int[] v = new int[f.length];
        for (int i = 0; i < f.length; i++) {
            v[i] = (int) Long.parseLong(f[i], 16);
        }
        String what = "method " + f[0] + " (stack " + m.stack + ", locals " + m.locals + ", args "
                + m.args + ", flags 0x" + Integer.toHexString(m.flags) + "): " + line;
        int[] state = java.util.Arrays.copyOfRange(v, 1, 11);
        int[] out = java.util.Arrays.copyOfRange(v, 11, 21);
        assertEquals(77, state[0], "result " + what);
        if (m.result == TYPE_LONG || m.result == TYPE_DOUBLE) {
            assertEquals(78, state[1], "high word " + what);
        }
        assertArrayEquals(new int[] {0x40, 0x50, 0x60, 0x70, 0x80, 0x90, CALLER_FP},
                java.util.Arrays.copyOfRange(state, 2, 9), "callee-saved registers " + what);
        assertEquals(0, state[9], "sp restored " + what);
        assertEquals(m.frameSize, out[0], "fp - sp " + what);
        if (m.marker == -1) {
            assertEquals(0, out[1] & 3, "plain marker " + what);
        } else {
            assertEquals(m.marker, out[1], "marker " + what);
        }
        assertEquals(CALLER_FP, out[2], "caller's fp " + what);
        for (int i = 0; i < m.args && i < 6; i++) {
            assertEquals(argument(i), out[4 + i], "argument " + i + " (home r" + m.homes[i]
                    + ", offset " + m.offsets[i] + ") " + what);
        }
        int logCount = v[21];
        if ((m.flags & ACC_SYNCHRONIZED) != 0) {
            int lock = (m.flags & ACC_STATIC) != 0 ? CLASS_LOCK : argument(0);
            assertArrayEquals(new int[] {4, 0xE0, lock, 0xE1, lock},
                    java.util.Arrays.copyOfRange(v, 21, 26), "monitor enter and exit " + what);
        } else {
            assertEquals(0, logCount, "no monitor calls " + what);
        }
        assertArrayEquals(new int[] {OTHER_OWNER, OTHER_OWNER},
                java.util.Arrays.copyOfRange(v, v.length - 2, v.length),
                "a lock word another thread holds is left to the runtime " + what);
    }
}
