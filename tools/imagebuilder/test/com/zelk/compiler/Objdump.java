/*
 * Disassembles encoded words with the cross binutils' objdump, so encoder tables are checked
 * against an independent decoder. Lines come back as "address: word text" with whitespace
 * collapsed.
 */
package com.zelk.compiler;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

final class Objdump {
    static final String TOOL = "arm-linux-gnueabi-objdump";
    private static final Pattern LINE =
            Pattern.compile("^\\s*([0-9a-f]+):\\s+([0-9a-f]{8})\\s*(.*)$");

    /** One disassembled word. */
    record Line(int address, int word, String text) {
        @Override
        public String toString() {
            return String.format("%08x: %08x %s", address, word, text);
        }
    }

    private Objdump() {
    }

    /** Disassembles bytes placed at base (ARM state, little-endian). */
    static List<Line> disassemble(byte[] bytes, int base) throws IOException, InterruptedException {
        Path file = Files.createTempFile("zelk-arm", ".bin");
        try {
            Files.write(file, bytes);
            Process p = new ProcessBuilder(TOOL, "-D", "-b", "binary", "-marm", "-EL",
                    "--adjust-vma=0x" + Integer.toHexString(base), file.toString())
                    .redirectErrorStream(true).start();
            String out = new String(p.getInputStream().readAllBytes());
            if (!p.waitFor(60, TimeUnit.SECONDS) || p.exitValue() != 0) {
                throw new IOException(TOOL + " failed: " + out);
            }
            List<Line> lines = new ArrayList<>();
            for (String s : out.split("\n")) {
                Matcher m = LINE.matcher(s);
                if (m.matches()) {
                    lines.add(new Line((int) Long.parseLong(m.group(1), 16),
                            (int) Long.parseLong(m.group(2), 16),
                            m.group(3).trim().replaceAll("\\s+", " ")));
                }
            }
            return lines;
        } finally {
            Files.deleteIfExists(file);
        }
    }
}
