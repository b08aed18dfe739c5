/*
 * Runs the encoder against a test image and compares the disassembly of what it emitted with
 * expected text. An expected line is either objdump's text of the instruction (mnemonic,
 * operands and comment, single spaces) or ".word 0x..." for a data word, compared by value.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.fail;

import java.util.List;

final class EncoderHarness {
    final TestImage image = new TestImage();
    final TestClient client = new TestClient();
    int start;

    /** A fresh image and encoder with an open code area at the image's first address. */
    EncoderHarness() {
        ArmAssembler.reset(client, image);
        ArmAssembler.setOwner("method");
    }

    /** Opens a code area for straight-line code (not a method start). */
    EncoderHarness open() {
        ArmAssembler.openArea(true, 128);
        start = ArmAssembler.position();
        return this;
    }

    /** Disassembles [from, to). */
    List<Objdump.Line> disassemble(int from, int to) throws Exception {
        return Objdump.disassemble(image.bytes(from, to), from);
    }

    /** Checks the words from start to the encoder's position against the expected lines. */
    void expect(String... expected) throws Exception {
        expectRange(start, ArmAssembler.position(), expected);
    }

    /** Checks [from, to) against the expected lines. */
    void expectRange(int from, int to, String... expected) throws Exception {
        List<Objdump.Line> lines = disassemble(from, to);
        StringBuilder all = new StringBuilder();
        for (Objdump.Line l : lines) {
            all.append('\n').append(l);
        }
        if (lines.size() != expected.length) {
            fail("expected " + expected.length + " words, got " + lines.size() + ":" + all);
        }
        for (int i = 0; i < expected.length; i++) {
            Objdump.Line l = lines.get(i);
            String e = expected[i];
            if (e.startsWith(".word ")) {
                int v = (int) Long.parseLong(e.substring(8), 16);
                assertEquals(v, l.word(), "word " + i + " at " + Integer.toHexString(l.address())
                        + all);
            } else {
                assertEquals(e, l.text(), "line " + i + all);
            }
        }
    }
}
