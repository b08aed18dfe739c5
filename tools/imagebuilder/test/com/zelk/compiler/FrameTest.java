/*
 * Method frames as the encoder emits them, checked against the disassembler: register homes,
 * the frame layout, the two forms of the stack check, synchronized entry and exit, the entry
 * stub of a static initialiser, the exception-table marker and the epilogues with their
 * yield point, plus the stack maps recorded at the frame's own calls.
 */
package com.zelk.compiler;

import static com.zelk.compiler.ArmAssembler.*;
import static com.zelk.compiler.ArmFrame.*;
import static org.junit.jupiter.api.Assertions.*;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

class FrameTest {
    static final int INT = 10;

    /** Expected lines of a method followed by the two veneers of the first method of a run. */
    static String[] withVeneers(int veneerAddress, String... lines) {
        List<String> all = new ArrayList<>(List.of(lines));
        all.add(String.format("ldr pc, [pc, #-4] @ 0x%08x", veneerAddress + 4));
        all.add(".word 0x3f000600");
        all.add(String.format("ldr pc, [pc, #-4] @ 0x%08x", veneerAddress + 12));
        all.add(".word 0x3f000700");
        return all.toArray(new String[0]);
    }

    /** Emits prologue and epilogue of an empty body; returns the harness for checks. */
    static EncoderHarness method(int stack, int locals, int args, int flags, int result, int... refs)
            throws Exception {
        EncoderHarness h = new EncoderHarness();
        for (int r : refs) {
            h.client.localIsReference[r] = 1;
        }
        h.start = emitPrologue(h.client, stack, locals, args, flags, result);
        emitEpilogue(h.client, flags);
        return h;
    }

    @Test
    void everythingInRegistersNeedsNoFrameWords() throws Exception {
        EncoderHarness h = method(2, 2, 1, ACC_STATIC, INT);
        h.expect(withVeneers(0x40000010,
                "push {r4, r5, r6, r7, fp, sp, lr}",
                "mov r4, r0",
                "add fp, sp, #28",
                "pop {r4, r5, r6, r7, fp, ip, pc}"));
        assertEquals(4, savedRegisters());
        assertEquals(28, frameSize());
        int[][] homes = {{LOCAL_ALIAS, 0, R4}, {LOCAL_ALIAS, 1, R5}, {SPILLED, 0, R6},
                {SPILLED, 1, R7}, {IN_REGISTER, IP, IP}};
        for (int[] c : homes) {
            assertEquals(c[2], homeRegister(c[0], c[1]), "home of " + c[0] + "/" + c[1]);
        }
    }

    @Test
    void instanceMethodLoadsKeptArgumentsBeyondFour() throws Exception {
        EncoderHarness h = method(1, 6, 6, 0, INT);
        h.expect(withVeneers(0x40000020,
                "push {r4, r5, r6, r7, r8, r9, fp, sp, lr}",
                "mov r4, r0",
                "mov r5, r1",
                "mov r6, r2",
                "mov r7, r3",
                "ldr r8, [sp, #36] @ 0x24",
                "add fp, sp, #36 @ 0x24",
                "pop {r4, r5, r6, r7, r8, r9, fp, ip, pc}"));
        assertEquals(5, keptArguments());
        assertEquals(-1, homeRegister(LOCAL_ALIAS, 5));
        assertEquals(40, frameSlotOffset(LOCAL_ALIAS, 5));
        assertEquals(R9, homeRegister(SPILLED, 0));
    }

    @Test
    void synchronizedStaticLocksItsClassAndReturnsThroughR5() throws Exception {
        int flags = ACC_STATIC | ACC_SYNCHRONIZED | MAKES_CALLS;
        EncoderHarness h = method(1, 1, 1, flags, INT);
        // The lock is taken inline when its word is free and left inline when this thread
        // holds it once; the runtime entries are called only otherwise.
        h.expect(withVeneers(0x40000068,
                "mov ip, #2",
                "push {r4, r5, r6, fp, ip, lr}",
                "mov r5, r0",
                "ldr r4, [pc, #76] @ 0x40000060",
                "add fp, sp, #24",
                "cmp sl, sp",
                "blhi 0x3f000100",
                "ldr ip, [pc, #64] @ 0x40000064",
                "ldr r1, [r4, #8]",
                "ldr ip, [ip]",
                "cmp r1, #0",
                "streq ip, [r4, #8]",
                "movne r0, r4",
                "blne 0x3f000300",
                "ldr ip, [pc, #36] @ 0x40000064",
                "ldr r1, [r4, #8]",
                "ldr ip, [ip]",
                "cmp r1, ip",
                "moveq r1, #0",
                "streq r1, [r4, #8]",
                "movne r0, r4",
                "blne 0x3f000400",
                "mov r0, r5",
                "pop {r4, r5, r6, fp, ip, pc}",
                ".word 0x5eb00001",
                ".word 0x55800014"));
        assertEquals(R5, homeRegister(LOCAL_ALIAS, 0));
        assertEquals(R6, homeRegister(SPILLED, 0));
        assertMaps(h, new int[][] {{0x4000001C, 1}, {0x40000038, 1}, {0x40000058, 0}});
        assertTrue(h.image.fixups.contains(new TestImage.Fixup("symbol", 0x40000060, 1, 0)));
    }

    @Test
    void largeFrameChecksTheNewStackPointerInR0() throws Exception {
        EncoderHarness h = method(2, 40, 6, ACC_STATIC | MAKES_CALLS, TYPE_VOID, 0, 1, 2, 3, 4, 5);
        h.expect(withVeneers(0x40000034,
                "push {r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, fp, sp, lr}",
                "add fp, sp, #52 @ 0x34",
                "sub r0, sp, #120 @ 0x78",
                "cmp sl, r0",
                "blhi 0x3f000200",
                "mov sp, r0",
                "ldr lr, [pc, #16] @ 0x40000030",
                "ldr ip, [lr]",
                "cmp ip, #0",
                "blne 0x3f000800",
                "add sp, sp, #136 @ 0x88",
                "pop {r4, r5, r6, r7, r8, r9, fp, ip, pc}",
                ".word 0x55800010"));
        assertEquals(172, frameSize());
        int[][] slots = {{LOCAL_ALIAS, 0, 120}, {LOCAL_ALIAS, 3, 132}, {LOCAL_ALIAS, 4, 172},
                {LOCAL_ALIAS, 5, 176}, {LOCAL_ALIAS, 12, 8}, {LOCAL_ALIAS, 39, 116},
                {SPILLED, 0, 4}, {SPILLED, 1, 0}};
        for (int[] c : slots) {
            assertEquals(-1, homeRegister(c[0], c[1]));
            assertEquals(c[2], frameSlotOffset(c[0], c[1]), "slot of " + c[0] + "/" + c[1]);
        }
        // At the stack check sp is not yet lowered: the pushed arguments are frame words 0-3
        // and the caller's outgoing words 13 and 14.
        assertMaps(h, new int[][] {{0x40000014, 0x1803C0}, {0x40000028, 0}});
        assertTrue(h.image.fixups.contains(new TestImage.Fixup("static", 0x40000030, 0x55800010, 0)));
    }

    @Test
    void singleFrameWordIsPushedWithTheSavedRegisters() throws Exception {
        EncoderHarness h = method(2, 5, 2, ACC_STATIC, INT);
        h.expect(withVeneers(0x40000014,
                "push {r0, r4, r5, r6, r7, r8, r9, fp, sp, lr}",
                "mov r4, r0",
                "mov r5, r1",
                "add fp, sp, #40 @ 0x28",
                "pop {r3, r4, r5, r6, r7, r8, r9, fp, ip, pc}"));
        int[][] homes = {{LOCAL_ALIAS, 0, R4}, {LOCAL_ALIAS, 1, R5}, {LOCAL_ALIAS, 2, R6},
                {LOCAL_ALIAS, 3, R7}, {LOCAL_ALIAS, 4, R8}, {SPILLED, 0, R9}, {SPILLED, 1, -1}};
        for (int[] c : homes) {
            assertEquals(c[2], homeRegister(c[0], c[1]), "home of " + c[0] + "/" + c[1]);
        }
        assertEquals(0, frameSlotOffset(SPILLED, 1));
    }

    @Test
    void staticInitializerGetsAnEntryStubAndExceptionMarker() throws Exception {
        int flags = ACC_STATIC | STATIC_INITIALIZER | HAS_EXCEPTION_TABLE;
        EncoderHarness h = method(0, 0, 0, flags, TYPE_VOID);
        h.expect(withVeneers(0x40000020,
                "ldr r0, [pc] @ 0x40000008",
                "b 0x3f000500",
                ".word 0x5eb00001",
                "ldr ip, [pc, #8] @ 0x4000001c",
                "push {fp, ip, lr}",
                "add fp, sp, #12",
                "pop {fp, ip, pc}",
                ".word 0x00000000"));
        assertEquals(0x40000000, h.start);
        assertEquals(0x4000000C, bodyAddress());
        assertEquals(0x4000001C, h.client.exceptionLiteralSite);
        assertEquals(1, h.client.exceptionLiteralMarker);
    }

    @Test
    void referenceResultIsKeptInR4OverTheReturnYieldPoint() throws Exception {
        EncoderHarness h = method(1, 1, 1, MAKES_CALLS, TYPE_REFERENCE, 0);
        h.expect(withVeneers(0x40000034,
                "push {r4, r5, fp, sp, lr}",
                "mov r4, r0",
                "add fp, sp, #20",
                "cmp sl, sp",
                "blhi 0x3f000100",
                "mov r4, r0",
                "ldr lr, [pc, #16] @ 0x40000030",
                "ldr ip, [lr]",
                "cmp ip, #0",
                "blne 0x3f000800",
                "mov r0, r4",
                "pop {r4, r5, fp, ip, pc}",
                ".word 0x55800010"));
        assertMaps(h, new int[][] {{0x40000014, 1}, {0x40000028, 1}});
    }

    /** Checks the single-word maps the client recorded: {return address, map}. */
    static void assertMaps(EncoderHarness h, int[][] expected) {
        assertEquals(expected.length, h.client.maps.size(), "map count");
        for (int i = 0; i < expected.length; i++) {
            TestClient.Map1 m = h.client.maps.get(i);
            assertEquals(expected[i][0], m.returnAddress(), "return address of map " + i);
            assertArrayEquals(new int[] {expected[i][1]}, m.words(), "map " + i);
        }
    }
}
