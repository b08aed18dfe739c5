/*
 * Runs encoder output on an ARM emulator: sequences built by the constant loader, the add
 * synthesis and the compare synthesis store their results into an array, a small C program
 * (cross-compiled, static) calls them and prints the array under qemu-arm, and the values are
 * compared with Java arithmetic. This checks what the instructions compute, not only how they
 * disassemble.
 */
package com.zelk.compiler;

import static com.zelk.compiler.ArmAssembler.*;
import static org.junit.jupiter.api.Assertions.*;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import java.util.function.IntConsumer;
import org.junit.jupiter.api.Test;

class ExecutionTest {
    static final int[] EDGES = {0, 1, -1, 0xFF, 0x100, 0x101, 0xFFFFFF00, 0x00FF00FF, 0x00FFFFF0,
        0xFFF58F5F, 0x12345678, 0x80000000, 0x7FFFFFFF, 0xF000000F, 0x0003FC00, 0xFF0000FF,
        0x00FFFFFF, 0xFFF0FFF0, 0x80000001, -4096, 4095, 0x10001};

    /** Edge values, random words and random pairs of bytes at random rotations. */
    static int[] values(long seed, int n) {
        Random r = new Random(seed);
        int[] v = new int[EDGES.length + n];
        System.arraycopy(EDGES, 0, v, 0, EDGES.length);
        for (int i = EDGES.length; i < v.length; i++) {
            if (i % 2 == 0) {
                v[i] = r.nextInt();
            } else {
                int a = (r.nextInt(256)) << (2 * r.nextInt(12));
                int b = (r.nextInt(256)) << (2 * r.nextInt(12));
                v[i] = r.nextBoolean() ? a | b : ~(a | b);
            }
        }
        return v;
    }

    /**
     * Emits a function zelk_code(int *out) whose body stores count words through r0 (body(i)
     * emits the code of result i, stored at r0 + 4 * (i % 1000); r0 advances by 4000 after
     * every thousand), runs it under qemu-arm and returns the words. The code spans several
     * 8 KB blocks, joined by the branches of the block switch.
     */
    static int[] run(int count, IntConsumer body) throws IOException, InterruptedException {
        EncoderHarness h = new EncoderHarness();
        h.client.estimate = 1000000;
        h.open();
        assertTrue(areaLimited(), "long code runs through code areas of one block each");
        for (int i = 0; i < count; i++) {
            body.accept(i);
            if (i % 1000 == 999) {
                add(R0, R0, imm(4000));
            }
        }
        mov(PC, reg(LR));
        flushPool();
        byte[] code = h.image.bytes(h.start, position());
        Path dir = Files.createTempDirectory("zelk-exec");
        try {
            StringBuilder asm = new StringBuilder(".arm\n.text\n.global zelk_code\n.balign 4\nzelk_code:\n");
            for (int i = 0; i < code.length; i += 4) {
                int w = (code[i] & 0xFF) | (code[i + 1] & 0xFF) << 8 | (code[i + 2] & 0xFF) << 16
                        | code[i + 3] << 24;
                asm.append(String.format(".word 0x%08x\n", w));
            }
            Files.writeString(dir.resolve("code.S"), asm);
            Files.writeString(dir.resolve("main.c"), "#include <stdio.h>\n"
                    + "extern void zelk_code(int *out);\n"
                    + "static int out[" + count + "];\n"
                    + "int main(void) {\n  zelk_code(out);\n"
                    + "  for (int i = 0; i < " + count + "; i++) printf(\"%08x\\n\", out[i]);\n"
                    + "  return 0;\n}\n");
            exec(dir, "arm-linux-gnueabi-gcc", "-static", "-marm", "-O1", "-o", "prog", "main.c",
                    "code.S");
            String out = exec(dir, "qemu-arm", "./prog");
            String[] lines = out.trim().split("\n");
            assertEquals(count, lines.length, out);
            int[] result = new int[count];
            for (int i = 0; i < count; i++) {
                result[i] = (int) Long.parseLong(lines[i].trim(), 16);
            }
            return result;
        } finally {
            try (var files = Files.walk(dir)) {
                files.sorted(java.util.Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
    }

    /** Runs a command in dir and returns its output; a failure fails the test. */
    static String exec(Path dir, String... command) throws IOException, InterruptedException {
        Process p = new ProcessBuilder(command).directory(dir.toFile()).redirectErrorStream(true)
                .start();
        String out = new String(p.getInputStream().readAllBytes());
        assertTrue(p.waitFor(120, TimeUnit.SECONDS), "timeout: " + String.join(" ", command));
        assertEquals(0, p.exitValue(), String.join(" ", command) + ":\n" + out);
        return out;
    }

    @Test
    void loadedConstantsHaveTheirValues() throws Exception {
        int[] v = values(1, 200);
        int[] got = run(v.length, i -> {
            loadConstant(R1, v[i]);
            str(R1, R0, 4 * (i % 1000));
        });
        for (int i = 0; i < v.length; i++) {
            assertEquals(v[i], got[i], "constant 0x" + Integer.toHexString(v[i]));
        }
    }

    @Test
    void addedImmediatesHaveTheirSums() throws Exception {
        int base = 0x13579BDF;
        int[] v = values(2, 150);
        int[] got = run(2 * v.length, i -> {
            int k = i / 2;
            if (i == 0) {
                loadConstant(R2, base);
            }
            if (i % 2 == 0) {
                addImmediate(R1, R2, v[k]);
                str(R1, R0, 4 * (i % 1000));
            } else {
                mov(R3, reg(R2));
                addImmediate(R3, R3, v[k], IP);
                str(R3, R0, 4 * (i % 1000));
            }
        });
        for (int i = 0; i < got.length; i++) {
            assertEquals(base + v[i / 2], got[i], "add 0x" + Integer.toHexString(v[i / 2]));
        }
    }

    static boolean holds(int cond, int x, int v) {
        switch (cond) {
            case EQ: return x == v;
            case NE: return x != v;
            case LT: return x < v;
            case GE: return x >= v;
            case GT: return x > v;
            case LE: return x <= v;
            case HI: return Integer.compareUnsigned(x, v) > 0;
            case LS: return Integer.compareUnsigned(x, v) <= 0;
            case HS: return Integer.compareUnsigned(x, v) >= 0;
            case LO: return Integer.compareUnsigned(x, v) < 0;
            default: throw new AssertionError(cond);
        }
    }

    @Test
    void comparesWithImmediatesDecideLikeJava() throws Exception {
        int[] conds = {EQ, NE, LT, GE, GT, LE, HI, LS, HS, LO};
        int[] v = values(3, 40);
        Random r = new Random(4);
        List<int[]> cases = new ArrayList<>();
        cases.add(new int[] {0x80000000, 0x00FF00FF});
        cases.add(new int[] {0x7FFFFFFF, 0xFF00FF01});
        for (int c : v) {
            cases.add(new int[] {c, c});
            cases.add(new int[] {c + 1, c});
            cases.add(new int[] {c - 1, c});
            cases.add(new int[] {r.nextInt(), c});
            cases.add(new int[] {c ^ 0x80000000, c});
        }
        int n = cases.size() * conds.length;
        int[] got = run(n, i -> {
            int[] c = cases.get(i / conds.length);
            int cond = conds[i % conds.length];
            loadConstant(R1, c[0]);
            compareImmediate(R1, c[1], IP, cond);
            mov(R2, imm(0));
            emitOp(cond, OP_MOV, 0, R2, imm(1));
            str(R2, R0, 4 * (i % 1000));
        });
        for (int i = 0; i < n; i++) {
            int[] c = cases.get(i / conds.length);
            int cond = conds[i % conds.length];
            assertEquals(holds(cond, c[0], c[1]) ? 1 : 0, got[i], String.format(
                    "0x%08x vs 0x%08x, condition %d", c[0], c[1], cond));
        }
    }
}
