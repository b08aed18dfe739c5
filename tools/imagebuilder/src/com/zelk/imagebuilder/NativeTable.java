/*
 * The table of native functions: one line per native method of the library,
 *     class.method(descriptor)  direct|stub  symbol
 * A direct native is called by compiled code with its arguments in registers, so its
 * function's address goes straight into the member entry and the dispatch slot; a stub
 * native is reached through a generated stub that hands the arguments over in the native
 * argument block. Blank lines and lines starting with '#' are ignored.
 */
package com.zelk.imagebuilder;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public final class NativeTable {
    /** How a native method is entered. */
    public enum Form { DIRECT, STUB }

    /** One native function. */
    public static final class Entry {
        public final String method;
        public final Form form;
        public final String symbol;
        final int line;

        Entry(String method, Form form, String symbol, int line) {
            this.method = method;
            this.form = form;
            this.symbol = symbol;
            this.line = line;
        }
    }

    private final Map<String, Entry> entries = new LinkedHashMap<>();

    /** Reads a table file. */
    public static NativeTable read(Path file) throws IOException {
        return parse(Files.readAllLines(file, StandardCharsets.UTF_8), file.toString());
    }

    /** Reads several table files as one (a test image adds its own); a method in two files is refused. */
    public static NativeTable read(List<Path> files) throws IOException {
        NativeTable all = new NativeTable();
        for (Path f : files) {
            for (Entry e : read(f).entries()) {
                if (all.entries.putIfAbsent(e.method, e) != null) {
                    throw new IllegalArgumentException(f + ":" + e.line + ": native listed twice: " + e.method);
                }
            }
        }
        return all;
    }

    /** Parses the lines of a table; malformed lines and duplicates are refused with their line number. */
    public static NativeTable parse(List<String> lines, String source) {
        NativeTable t = new NativeTable();
        for (int i = 0; i < lines.size(); i++) {
            String s = lines.get(i).trim();
            if (s.isEmpty() || s.startsWith("#")) {
                continue;
            }
            String[] p = s.split("\\s+");
            String where = source + ":" + (i + 1) + ": ";
            if (p.length != 3) {
                throw new IllegalArgumentException(where + "expected: class.method(descriptor) direct|stub symbol");
            }
            if (!p[0].matches("[\\w$]+(\\.[\\w$]+)+\\([^()]*\\)[^()]+")) {
                throw new IllegalArgumentException(where + "bad method " + p[0]);
            }
            Form form;
            if (p[1].equals("direct")) {
                form = Form.DIRECT;
            } else if (p[1].equals("stub")) {
                form = Form.STUB;
            } else {
                throw new IllegalArgumentException(where + "form must be direct or stub: " + p[1]);
            }
            if (!p[2].matches("[A-Za-z_][A-Za-z0-9_]*")) {
                throw new IllegalArgumentException(where + "bad symbol " + p[2]);
            }
            if (t.entries.containsKey(p[0])) {
                throw new IllegalArgumentException(where + "native listed twice: " + p[0]);
            }
            t.entries.put(p[0], new Entry(p[0], form, p[2], i + 1));
        }
        return t;
    }

    /** The entry of a method named class.method(descriptor), or null. */
    public Entry lookup(String method) {
        return entries.get(method);
    }

    /** Every entry in table order. */
    public Iterable<Entry> entries() {
        return entries.values();
    }
}
