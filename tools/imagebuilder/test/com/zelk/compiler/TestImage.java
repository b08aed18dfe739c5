/*
 * An image builder for tests: keeps every block in memory, writes code addresses, branches
 * and statics addresses as plain words (so a disassembler shows real targets) and records
 * every fixup it is asked for, so tests can check which words would be relocated.
 */
package com.zelk.compiler;

import java.util.ArrayList;
import java.util.List;

class TestImage extends ImageBuilder {
    /** One recorded fixup: the site, what it refers to and how. */
    record Fixup(String kind, int site, int value, int flag) {
    }

    final List<Fixup> fixups = new ArrayList<>();
    /** Reservations are cut to this many bytes when positive (to force block mode). */
    int grantLimit;

    TestImage() {
        super(null, 256, 0);
    }

    @Override
    public int reserve(Object owner, int size, int minimum) {
        int start = super.reserve(owner, size, minimum);
        if (grantLimit > 0 && reservationEnd - start > grantLimit && minimum <= grantLimit) {
            reservationEnd = start + grantLimit;
        }
        return start;
    }

    @Override
    public void writeStaticAddress(int site, int address) {
        writeInt(site, address);
        if (isStaticsAddress(address)) {
            fixups.add(new Fixup("static", site, address, 0));
        }
    }

    @Override
    public void writeCodeAddress(int site, int target, int flag) {
        writeInt(site, target);
        fixups.add(new Fixup("code", site, target, flag));
    }

    @Override
    public void writeBranch(int site, int instruction, int flag) {
        int target = branchTarget(site, instruction);
        int again = encodeBranch(site, target, branchKind(instruction));
        if (again != instruction) {
            throw new AssertionError("branch does not re-encode: " + Integer.toHexString(instruction));
        }
        writeInt(site, instruction);
        fixups.add(new Fixup("branch", site, target, flag));
    }

    @Override
    public void addSymbolFixup(int site, int serial, int kind) {
        writeInt(site, (kind & BRANCH_FIXUP) != 0 ? readInt(site) : 0x5EB00000 | serial);
        fixups.add(new Fixup("symbol", site, serial, kind));
    }

    /** The bytes of [from, to), which must lie in one block. */
    byte[] bytes(int from, int to) {
        byte[] out = new byte[to - from];
        for (int a = from; a < to; a += 4) {
            int w = readInt(a);
            for (int i = 0; i < 4 && a + i < to; i++) {
                out[a - from + i] = (byte) (w >> (8 * i));
            }
        }
        return out;
    }
}
