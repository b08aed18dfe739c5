/*
 * Reads a class image back from the files the builder wrote: the assembly file gives the
 * image words with their relocations and the size of the statics area, the map file gives
 * the records. The checker works on what this reader returns, so it sees exactly what will
 * be linked.
 */
package com.zelk.imagebuilder;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

public final class AsmReader {
    /** An image read back: its data and the statics area's size. */
    public static final class Image {
        public final ImageData data = new ImageData();
        public int staticsSize;
    }

    /** Static operations only. */
    private AsmReader() {
    }

    /** Reads an assembly file and its map file. */
    public static Image read(Path asm, Path map) throws IOException {
        Image img = parse(Files.readAllLines(asm, StandardCharsets.UTF_8));
        for (String line : Files.readAllLines(map, StandardCharsets.UTF_8)) {
            if (!line.startsWith("0x")) {
                continue;
            }
            String[] p = line.split(" ", 4);
            img.data.addRecord(new ImageData.Record(Integer.decode(p[0]), Integer.decode(p[1]), p[2],
                p.length > 3 ? p[3] : ""));
        }
        return img;
    }

    /** Parses the lines of an assembly file the builder wrote. */
    public static Image parse(List<String> lines) {
        Image img = new Image();
        ImageData d = img.data;
        boolean inImage = false;
        boolean inStatics = false;
        int at = 0;
        for (String raw : lines) {
            String s = raw.trim();
            int comment = s.indexOf('@');
            String body = comment >= 0 ? s.substring(0, comment).trim() : s;
            if (body.equals(AsmWriter.IMAGE_SYMBOL + ":")) {
                inImage = true;
                continue;
            }
            if (body.equals(AsmWriter.IMAGE_END_SYMBOL + ":")) {
                inImage = false;
                continue;
            }
            if (body.equals(AsmWriter.STATICS_SYMBOL + ":")) {
                inStatics = true;
                continue;
            }
            if (inStatics && body.startsWith(".space ")) {
                img.staticsSize = Integer.parseInt(body.substring(7).trim());
                inStatics = false;
                continue;
            }
            if (!inImage || body.isEmpty()) {
                continue;
            }
            if (body.startsWith(".word ")) {
                for (String w : body.substring(6).split(",")) {
                    word(d, at, w.trim());
                    at += 4;
                }
            } else if (body.startsWith("b")) {
                String[] p = body.split("\\s+");
                d.putBranch(at, branchKind(p[0]), p[1]);
                at += 4;
            } else {
                throw new IllegalArgumentException("unexpected line in the image: " + raw);
            }
        }
        return img;
    }

    /** One word: a number, or a symbol with an optional addend. */
    private static void word(ImageData d, int at, String w) {
        if (w.startsWith("0x") || w.startsWith("-") || Character.isDigit(w.charAt(0))) {
            d.putWord(at, (int) Long.decode(w).longValue());
            return;
        }
        int plus = w.indexOf('+');
        String sym = plus < 0 ? w : w.substring(0, plus);
        int addend = plus < 0 ? 0 : Integer.decode(w.substring(plus + 1));
        if (sym.equals(AsmWriter.IMAGE_SYMBOL)) {
            d.putImageRef(at, addend);
        } else if (sym.equals(AsmWriter.STATICS_SYMBOL)) {
            d.putStaticsRef(at, addend);
        } else if (addend == 0) {
            d.putSymbolRef(at, sym);
        } else {
            throw new IllegalArgumentException("runtime symbol with an addend: " + w);
        }
    }

    /** (condition << 1) | link of a b/bl mnemonic. */
    private static int branchKind(String mnemonic) {
        String[] conds = {"eq", "ne", "cs", "cc", "mi", "pl", "vs", "vc", "hi", "ls", "ge", "lt", "gt", "le"};
        boolean link = mnemonic.startsWith("bl") && (mnemonic.length() == 2 || mnemonic.length() == 4);
        String c = mnemonic.substring(link ? 2 : 1);
        for (int i = 0; i < conds.length; i++) {
            if (conds[i].equals(c)) {
                return (i << 1) | (link ? 1 : 0);
            }
        }
        return (14 << 1) | (link ? 1 : 0);
    }
}
