/*
 * A time-bounded fuzz run of the code-image loader's checks on the host JVM. Seed images are
 * written by the real stream image builder (blocks full of code addresses, branches inside and
 * outside the image, statics addresses and symbols, several groups) with a tail of classes,
 * method pieces, names and objects; mutants of their inflated body and of their tail (bits
 * flipped, bytes and words replaced, ranges cut, dropped or repeated) then go through every
 * check the loader makes after the digest, up to the relocation of each block and the blocks'
 * stack-map tables, whole. The digest is left out on purpose: a forger recomputes it.
 * Every mutant must pass or be refused with ImageFormatException; any other throwable is a
 * fault: the run prints it with the round and seed that reproduce it and exits with 1. Some
 * mutants are edits of a stack-map table's words. With the system property
 * zelk.stackMapProbe naming the collector's registration built for the host
 * (vm_stackmap_probe), every table of an accepted image then goes through it as the loader
 * hands it over (the bytes to its block's used end): it must be registered, since the loader's
 * checks apply the collector's rules; a refusal, a probe that dies or reports a fault fails
 * the run.
 *
 * Usage: [-Dzelk.stackMapProbe=<probe>] CodeImageFuzz [seconds [seed]]
 */
package com.zelk.loader;

import com.zelk.compiler.ImageBuilder;
import com.zelk.compiler.StreamImageBuilder;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.util.Random;

public final class CodeImageFuzz {
    /**
     * Where the fake blocks lie: apart, and within a branch's reach of the external targets,
     * which lie within reach of the image's own addresses (as runtime entries must).
     */
    static final int BLOCK_MEMORY = 0x41000000;
    static final int EXTERNAL_CODE = 0x40800000;

    /** Where the fake statics areas lie. */
    static final int PRIMITIVE_BASE = 0x38000000;
    static final int REFERENCE_BASE = 0x39000000;

    /** The loader's checks with the relocated blocks kept for the stack-map tables. */
    static class Checks extends ImageChecks {
        int placed;
        byte[][] blocks;

        /** A relocated block: counted and kept. */
        void placeBlock(int index, byte[] buffer) {
            placed++;
            blocks[index] = buffer.clone();
        }

        /** Called once the block count is known, before any block is relocated. */
        void blocksKnown() {
        }

        /** Runs the loader's checks over a tail and an inflated body, in the loader's order. */
        void run(byte[] tail, byte[] body) throws IOException {
            parseTail(tail, 0, tail.length);
            scanGroups(new DataInputStream(new ByteArrayInputStream(body)));
            blockAddresses = new int[blockCount];
            blocks = new byte[blockCount][];
            blocksKnown();
            for (int i = 0; i < blockCount; i++) {
                // Out of image order, as the code blocks of a real run may be.
                blockAddresses[i] = BLOCK_MEMORY + ((i * 7) % blockCount) * 0x4000;
            }
            primitiveBase = PRIMITIVE_BASE;
            referenceBase = REFERENCE_BASE;
            boolean[] objectSymbol = new boolean[symbols.length];
            for (int i = 0; i < objectSerials.length; i++) {
                objectSymbol[objectSerials[i]] = true;
                symbols[objectSerials[i]] = 0;
            }
            mapCodeSymbols(objectSymbol);
            readGroups(new DataInputStream(new ByteArrayInputStream(body)));
        }

        /** The loader's checks of the stack-map tables once the blocks are relocated. */
        void checkStackMaps() throws ImageFormatException {
            for (int i = 0; i < stackMaps.length; i++) {
                checkStackMap(i, blockOf(i), 0);
            }
        }

        /** The relocated block holding stack-map table i. */
        byte[] blockOf(int i) {
            return blocks[(stackMaps[i] - ImageBuilder.CODE_BASE) >>> ImageBuilder.BLOCK_SHIFT];
        }

        /** The bytes the loader hands over with table i: from it to its block's used end. */
        byte[] stackMapBytes(int i) {
            int at = (stackMaps[i] - ImageBuilder.CODE_BASE) & (ImageBuilder.BLOCK_SIZE - 1);
            return java.util.Arrays.copyOfRange(blockOf(i), at, at + (stackMapRoom(i) & ~3));
        }
    }

    /**
     * The collector's registration as a process of the host: each table goes in as its byte
     * count and bytes, one line comes back.
     */
    static final class Probe {
        private final Process process;
        private final DataOutputStream in;
        private final java.io.BufferedReader out;
        /** Tables registered. */
        int registered;

        Probe(String path) throws IOException {
            process = new ProcessBuilder(path).redirectError(ProcessBuilder.Redirect.INHERIT).start();
            in = new DataOutputStream(new java.io.BufferedOutputStream(process.getOutputStream()));
            out = new java.io.BufferedReader(new java.io.InputStreamReader(process.getInputStream(), "UTF-8"));
        }

        /**
         * Registers a table the loader's checks accepted; an AssertionError when the probe died,
         * found a fault or refused it (the loader's checks apply the collector's rules, so an
         * image they keep must never be refused by a launch).
         */
        void register(byte[] table) throws IOException {
            in.writeInt(Integer.reverseBytes(table.length));
            in.write(table);
            in.flush();
            String line = out.readLine();
            if (line == null || !line.equals("registered")) {
                throw new AssertionError("the collector's registration of a table the loader accepted: "
                    + (line == null ? "the probe died" : line));
            }
            registered++;
        }

        /** Ends the probe; false when it did not end cleanly. */
        boolean close() throws Exception {
            in.close();
            return process.waitFor() == 0;
        }
    }

    /** The probe of the run, or null without one. */
    static Probe probe;
    /** Images the loader's checks refused for a stack-map table. */
    static int tablesRefused;

    /** A seed: the inflated body and the tail. */
    static final class Image {
        final byte[] body;
        final byte[] tail;

        Image(byte[] body, byte[] tail) {
            this.body = body;
            this.tail = tail;
        }
    }

    /**
     * The image builder of the installer, over no object model (no objects are written), its
     * groups collected in memory as blocks leave its ring.
     */
    static final class Builder extends StreamImageBuilder {
        private final ByteArrayOutputStream groups = new ByteArrayOutputStream();

        Builder() {
            super(null);
            setGroupOutput(new DataOutputStream(groups));
        }

        /** Sends the blocks still in the ring after the others; returns the inflated body. */
        byte[] body() throws IOException {
            finishBlocks();
            return groups.toByteArray();
        }
    }

    /** A seed image of blocks blocks (at least 3) whose words the random source chooses. */
    static Image seed(Random r, int blocks) throws IOException {
        Builder b = new Builder();
        b.allocatePrimitiveStatics(null, 64);
        b.allocateReferenceStatics(null, 8);
        int imageEnd = ImageBuilder.CODE_BASE + blocks * ImageBuilder.BLOCK_SIZE;
        for (int k = 0; k < blocks; k++) {
            int size = k == blocks - 1 ? 4 * (25 + r.nextInt(1000)) : 8192 - 4 * r.nextInt(200);
            // A whole block reserved: every block of the seed starts one.
            int start = b.reserve("seed", ImageBuilder.BLOCK_SIZE, -1);
            int end = start + size;
            for (int site = start; site < end; site += 4) {
                if (k == 0 && site >= TABLE && site < TABLE + 4 * TABLE_WORDS.length + 4) {
                    continue;
                }
                int what = r.nextInt(8);
                int target = ImageBuilder.CODE_BASE + 4 * r.nextInt((imageEnd - ImageBuilder.CODE_BASE) / 4 - 64);
                if (what == 0) {
                    b.writeCodeAddress(site, target, 0);
                } else if (what == 1) {
                    b.writeBranch(site, 0xEB000000 | (((target - site - 8) >> 2) & 0xFFFFFF), 0);
                } else if (what == 2) {
                    int outside = EXTERNAL_CODE + 4 * r.nextInt(0x10000);
                    b.writeBranch(site, 0x0A000000 | (((outside - site - 8) >> 2) & 0xFFFFFF), 1);
                } else if (what == 3) {
                    b.writeStaticAddress(site, r.nextBoolean() ? ImageBuilder.PRIMITIVE_STATICS + 4 * r.nextInt(16)
                            : ImageBuilder.REFERENCE_STATICS + 4 * r.nextInt(8));
                } else if (what == 4) {
                    b.writeSymbolRef(site, b.symbolCount() > 0 && r.nextBoolean() ? 1 + r.nextInt(b.symbolCount()) : 0);
                } else {
                    b.writeInt(site, r.nextInt());
                }
            }
            if (k == 0) {
                writeTable(b);
            }
            b.setPosition("seed", end);
        }
        return new Image(b.body(), tail(r, b, DEFINED));
    }

    /** Writes the seed's stack-map table at TABLE (block 0, whose code the builder holds). */
    static void writeTable(Builder b) {
        writeTable(b, ImageBuilder.CODE_BASE + ImageBuilder.BLOCK_SIZE + 0x40, TABLE_WORDS);
    }

    /** Writes a stack-map table at TABLE: its code start and the words after it. */
    static void writeTable(Builder b, int codeStart, int[] words) {
        b.writeCodeAddress(TABLE, codeStart, 0);
        for (int i = 0; i < words.length; i++) {
            b.writeInt(TABLE + 4 + 4 * i, words[i]);
        }
    }

    /** Where the seed's stack-map table lies (tail: its one table address). */
    static final int TABLE = ImageBuilder.CODE_BASE + 0x100;
    /**
     * The seed's table after its code start (block 1 + 0x40): next 0, 0x400 bytes of code,
     * three entries (inline, in the maps area, inline), longest map 2, two map words.
     */
    static final int[] TABLE_WORDS = {0, 0x400, 3, 2, 1 | 5 << 22, 4 | 1 << 20, 8 | 3 << 22, 0x80000001, 2};

    /** Where the seed table's entry count lies in an inflated body, found by its words; -1. */
    static int tableInBody(byte[] body) {
        byte[] marks = new byte[12];
        for (int i = 0; i < 3; i++) {
            int v = TABLE_WORDS[2 + i];
            for (int j = 0; j < 4; j++) {
                marks[4 * i + j] = (byte) (v >> (8 * j));
            }
        }
        outer:
        for (int at = 12; at + marks.length <= body.length; at++) {
            for (int j = 0; j < marks.length; j++) {
                if (body[at + j] != marks[j]) {
                    continue outer;
                }
            }
            return at;
        }
        return -1;
    }

    /** A mutant of the body whose stack-map table has one to three of its words replaced. */
    static byte[] mutateTable(Random r, byte[] body, int count) {
        byte[] x = body.clone();
        int first = count - 12;
        int words = TABLE_WORDS.length + 1;
        for (int e = 1 + r.nextInt(3); e > 0; e--) {
            int at = first + 4 * r.nextInt(words);
            int v = r.nextInt(3) == 0 ? r.nextInt() : r.nextBoolean() ? INTERESTING[r.nextInt(INTERESTING.length)]
                : r.nextInt(1 << (1 + r.nextInt(30)));
            for (int j = 0; j < 4; j++) {
                x[at + j] = (byte) (v >> (8 * j));
            }
        }
        return x;
    }

    /**
     * The records of the seed's defined class that tests replace: dispatch table, slots and
     * depth, constructor, and the code of its first method.
     */
    static final int[] DEFINED = {ImageBuilder.CODE_BASE + 0x200, 3 << 16 | 1, ImageBuilder.CODE_BASE + 0x300,
        ImageBuilder.CODE_BASE + 0x400};

    /** Where the last piece of the tail's ranged method ends (tests set it); 0 for the seed's. */
    static int lastPieceEnd;

    /**
     * A tail for the builder's image: symbols, statics, a stack map, names, four classes (the
     * defined one with the given records) and an object.
     */
    static byte[] tail(Random r, Builder b, int[] defined) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream t = new DataOutputStream(bytes);
        int base = ImageBuilder.CODE_BASE;
        int block = ImageBuilder.BLOCK_SIZE;
        t.writeInt(b.blockCount());
        int n = Math.max(1, b.symbolCount());
        t.writeInt(n);
        for (int i = 1; i <= n; i++) {
            t.writeInt(i % 3 == 0 ? 0 : base + 4 * r.nextInt(b.blockCount() * block / 4));
        }
        t.writeInt(64);
        t.writeInt(32);
        t.writeInt(1);
        t.writeInt(TABLE);
        for (int table = 0; table < 3; table++) {
            t.writeInt(1);
            t.writeInt(0x8001);
            t.writeInt(3);
            t.write(new byte[] {'a', 'b', (byte) ('c' + table)});
        }
        t.writeInt(4);
        t.writeInt(ImageChecks.ENTRY_EMPTY);
        t.writeInt(ImageChecks.ENTRY_NAMED);
        chars(t, "z.Named");
        t.writeInt(-2);
        t.writeInt(ImageChecks.ENTRY_DEFINED);
        chars(t, "z.Defined");
        t.writeInt(-3);
        t.writeInt(0x00800000);
        t.writeInt(16);
        chars(t, "java.lang.Object");
        t.writeInt(0);
        t.writeInt(defined[1]);
        t.writeInt(defined[0]);
        t.writeInt(defined[2]);
        t.writeInt(0);
        t.writeInt(0x00020001);
        t.writeInt(2);
        int[] one = {0x1, 0x8001, 0x8001, defined[3], -1, 40, 2};
        for (int v : one) {
            t.writeInt(v);
        }
        t.writeInt(0);
        int entry = base + 0x800;
        int[] ranged = {0x9, 0x8001, 0x8001, entry, 3, 64, 4};
        for (int v : ranged) {
            t.writeInt(v);
        }
        t.writeInt(2);
        t.writeInt(entry);
        t.writeInt(base + 0x1000);
        t.writeInt(base + 2 * block);
        t.writeInt(lastPieceEnd != 0 ? lastPieceEnd : base + 2 * block + 100);
        t.writeInt(1);
        int[] field = {0x8, 0x8001, 4, ImageBuilder.PRIMITIVE_STATICS + 4, 0, 0};
        for (int v : field) {
            t.writeInt(v);
        }
        t.writeInt(ImageChecks.ENTRY_FAILED);
        chars(t, "z.Failed");
        t.writeInt(-4);
        t.writeInt(0x00800000);
        t.writeInt(-1);
        chars(t, "verify error 3");
        t.writeInt(1);
        t.writeInt(1);
        t.writeInt(ImageChecks.OBJECT_STRING);
        chars(t, "hi");
        t.writeInt(0);
        t.flush();
        return bytes.toByteArray();
    }

    /** A String as its length and UTF-16 units. */
    static void chars(DataOutputStream t, String s) throws IOException {
        t.writeInt(s.length());
        t.writeChars(s);
    }

    /** Words a mutant's word is set to: edges, image addresses, small counts. */
    static final int[] INTERESTING = {0, 1, -1, 2, 4, 16, 0x7FFFFFFF, 0x80000000, 0x1FF, 0x200, 0x2000,
        ImageBuilder.CODE_BASE, ImageBuilder.CODE_BASE + 0x1FFC, ImageBuilder.CODE_BASE + 0x2000,
        ImageBuilder.CODE_BASE - 4, 0x55000000, 0x55400000, 0x55800000, 0x55C00000, 0x553FFFFC, 0xFFFF8000,
        0x00008000, 0x7FFF8000, 513, 4097, 8193};

    /** A mutant of data: one to four edits of one kind, sometimes cut, dropped or repeated. */
    static byte[] mutate(Random r, byte[] data) {
        byte[] x = data.clone();
        int kind = r.nextInt(5);
        int edits = 1 + r.nextInt(4);
        for (int e = 0; e < edits && x.length > 0; e++) {
            int at = r.nextInt(x.length);
            if (kind == 0) {
                x[at] ^= (byte) (1 << r.nextInt(8));
            } else if (kind == 1) {
                x[at] = (byte) r.nextInt(256);
            } else if (at + 4 <= x.length) {
                at &= ~3;
                int v = kind == 2 ? INTERESTING[r.nextInt(INTERESTING.length)]
                        : kind == 3 ? r.nextInt() : r.nextInt(1 << (1 + r.nextInt(30)));
                x[at] = (byte) (v >> 24);
                x[at + 1] = (byte) (v >> 16);
                x[at + 2] = (byte) (v >> 8);
                x[at + 3] = (byte) v;
            }
        }
        int shape = r.nextInt(10);
        if (shape == 0) {
            x = java.util.Arrays.copyOf(x, r.nextInt(x.length + 1));
        } else if (shape == 1 && x.length > 8) {
            int from = r.nextInt(x.length - 4) & ~3;
            int len = Math.min(x.length - from, 4 * (1 + r.nextInt(8)));
            byte[] y = new byte[x.length - len];
            System.arraycopy(x, 0, y, 0, from);
            System.arraycopy(x, from + len, y, from, y.length - from);
            x = y;
        } else if (shape == 2 && x.length > 8) {
            int from = r.nextInt(x.length - 4) & ~3;
            int len = Math.min(x.length - from, 4 * (1 + r.nextInt(8)));
            byte[] y = new byte[x.length + len];
            System.arraycopy(x, 0, y, 0, from + len);
            System.arraycopy(x, from, y, from + len, x.length - from);
            x = y;
        }
        return x;
    }

    /**
     * Runs one image through the checks: null when accepted, the refusal's message when
     * refused; any other throwable propagates, and an accepted image that breaks what the
     * runtime takes for granted of a loaded image is an AssertionError.
     */
    static String check(Image image) throws IOException {
        Checks c = new Checks();
        try {
            c.run(image.tail, image.body);
            c.checkStackMaps();
        } catch (ImageFormatException e) {
            if (e.getMessage().startsWith("stack map table at ")) {
                tablesRefused++;
            }
            return e.getMessage();
        }
        String broken = broken(c, image);
        if (broken != null) {
            throw new AssertionError("accepted image breaks the runtime's assumptions: " + broken);
        }
        if (probe != null) {
            for (int i = 0; i < c.stackMaps.length; i++) {
                probe.register(c.stackMapBytes(i));
            }
        }
        return null;
    }

    /**
     * What the runtime reads without checking, for every defined class of an accepted image:
     * its dispatch table with the words below it (size word and ancestors) and its slots lies
     * inside the used bytes of one block; each method's code inside the image is a word of
     * the used bytes of its block. Returns what is broken, or null.
     */
    static String broken(Checks c, Image image) throws IOException {
        int[] used = usedSizes(image.body, c.blockCount);
        for (int k = 0; k < c.classes.length; k++) {
            ImageChecks.ClassEntry e = c.classes[k];
            if (e.kind != ImageChecks.ENTRY_DEFINED) {
                continue;
            }
            if (e.dispatchTable != 0) {
                int slots = e.slotsAndDepth >>> 16;
                long low = e.dispatchTable - 20L;
                long high = e.dispatchTable + 8L + 4L * slots;
                if (!insideUsed(low, high, used)) {
                    return "dispatch table of " + e.name + " at " + Integer.toHexString(e.dispatchTable) + " with "
                        + slots + " slots";
                }
            }
            for (int i = 0; i < e.methods.length; i += 7) {
                int code = e.methods[i + 3];
                if (c.inImage(code) && ((code & 3) != 0 || !insideUsed(code, code + 4L, used))) {
                    return "method code of " + e.name + " at " + Integer.toHexString(code);
                }
            }
        }
        return null;
    }

    /** Whether [low, high) lies in the used bytes of one block. */
    static boolean insideUsed(long low, long high, int[] used) {
        long offset = low - (ImageBuilder.CODE_BASE & 0xFFFFFFFFL);
        if (offset < 0 || high <= low) {
            return false;
        }
        long block = offset >> ImageBuilder.BLOCK_SHIFT;
        long end = high - (ImageBuilder.CODE_BASE & 0xFFFFFFFFL);
        return block < used.length && end <= block * ImageBuilder.BLOCK_SIZE + used[(int) block];
    }

    /** The used size of each block of a body the checks accepted. */
    static int[] usedSizes(byte[] body, int blocks) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(body));
        int[] used = new int[blocks];
        for (int done = 0; done < blocks;) {
            in.skipBytes(in.readInt());
            int n = in.readInt();
            for (int k = 0; k < n; k++) {
                used[done + k] = in.readInt();
                in.skipBytes(used[done + k]);
            }
            done += n;
        }
        return used;
    }

    /** Fuzzes for the given time; returns the rounds run, or -1 after a fault. */
    static int run(long seconds, long seed, int[] counts) throws IOException {
        Random r = new Random(seed);
        Image[] seeds = new Image[4];
        int[] tables = new int[seeds.length];
        for (int i = 0; i < seeds.length; i++) {
            seeds[i] = seed(r, 3 + 3 * i);
            String refusal = check(seeds[i]);
            tables[i] = tableInBody(seeds[i].body);
            if (refusal != null || tables[i] < 0) {
                System.out.println("FAULT: seed image " + i + (refusal != null ? " refused: " + refusal
                    : ": its stack-map table is not in its body"));
                return -1;
            }
        }
        long end = System.nanoTime() + seconds * 1_000_000_000L;
        int rounds = 0;
        while (System.nanoTime() < end) {
            Image s = seeds[rounds % seeds.length];
            int part = r.nextInt(4);
            Image m;
            if (part == 3) {
                m = new Image(mutateTable(r, s.body, tables[rounds % seeds.length]), s.tail);
            } else {
                m = new Image(part != 1 ? mutate(r, s.body) : s.body, part != 0 ? mutate(r, s.tail) : s.tail);
            }
            try {
                counts[check(m) == null ? 0 : 1]++;
            } catch (Throwable t) {
                System.out.println("FAULT: round " + rounds + " of seed " + seed + ": " + t);
                t.printStackTrace(System.out);
                return -1;
            }
            rounds++;
        }
        return rounds;
    }

    /** Runs the fuzz for the given seconds (default 30) from the given seed. */
    public static void main(String[] args) throws Exception {
        long seconds = args.length > 0 ? Long.parseLong(args[0]) : 30;
        long seed = args.length > 1 ? Long.parseLong(args[1]) : 0xC0DE1L;
        String probePath = System.getProperty("zelk.stackMapProbe");
        if (probePath != null) {
            probe = new Probe(probePath);
        }
        int[] counts = new int[2];
        int rounds = run(seconds, seed, counts);
        if (rounds < 0) {
            System.exit(1);
        }
        System.out.println(rounds + " forged images in " + seconds + " s: " + counts[0] + " passed the checks, "
            + counts[1] + " refused");
        if (probe != null) {
            System.out.println("their stack-map tables through the collector's registration: " + probe.registered
                + " registered, none refused; " + tablesRefused + " images refused by the loader for a table");
            if (!probe.close()) {
                System.out.println("FAULT: the registration probe did not end cleanly");
                System.exit(1);
            }
            if (probe.registered == 0 || tablesRefused == 0) {
                System.out.println("FAULT: the registration saw too little to tell anything");
                System.exit(1);
            }
        }
        if (rounds < 100 || counts[1] == 0) {
            System.out.println("FAULT: too few mutants were tried to tell anything");
            System.exit(1);
        }
        System.exit(0);
    }
}
