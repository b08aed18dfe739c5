/*
 * Reads "key: value" texts (JADs and manifests) into an ordered attribute list: logical lines
 * joined across continuation lines, every pair offered to addAttribute, whose first non-zero
 * reason the parse returns. Lines are bounded (a longer one is cut and gives INVALID_VALUE, and
 * problem names its attribute and the limit), so a hostile text cannot grow the heap
 * without end; bytes the charset cannot decode end the parse with an IOException that names
 * their line. Also reads and writes the binary attribute file of an installed suite.
 */
package com.zelk.ams;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.Reader;
import java.util.Hashtable;

import com.zelk.system.AttributeList;

public abstract class AttributeFileParser extends AttributeList {
    /** The longest logical line kept, in characters; a longer line gives INVALID_VALUE. */
    public static final int MAX_LINE = 8192;

    /** The line being read; null outside parse. */
    protected char[] lineBuffer;
    /** The first character of the next line, read ahead; -2 when none. */
    protected int pushback = -2;
    /** Set by readLine when the line it returned was cut at MAX_LINE. */
    private boolean lineCut;
    /** The text line (from 1) where the logical line readLine returned last begins. */
    private int lineStart;
    /** The text line the next logical line begins on. */
    private int nextLine = 1;
    /** Where each key was read first: "line n of the <text>". */
    private final Hashtable keyLines = new Hashtable();
    /** Where the first non-zero code of the last parse came from, in words; null when none. */
    private String problem;
    /** The most characters of a faulty line that a message quotes. */
    private static final int QUOTED = 60;
    /** The charset of the text being parsed, for messages. */
    private String charsetName = "UTF-8";

    /** Offers one pair; 0 when accepted, else a reason code. */
    public int addAttribute(String key, String value) {
        if (key.indexOf(' ') >= 0 || key.indexOf('\t') >= 0) {
            return InvalidJadException.INVALID_KEY;
        }
        put(key, value);
        return 0;
    }

    /** Reads the text in charset ("UTF-8" when null); the first non-zero code, or 0. */
    public int parse(InputStream in, String charset) throws IOException {
        charsetName = charset == null ? "UTF-8" : charset;
        Reader reader = new InputStreamReader(in, charsetName);
        lineBuffer = new char[512];
        pushback = -2;
        nextLine = 1;
        problem = null;
        int first = 0;
        boolean atStart = true;
        try {
            for (String line = readLine(reader); line != null; line = readLine(reader)) {
                if (atStart) {
                    atStart = false;
                    // A byte-order mark belongs to the encoding, not to the first key.
                    if (line.length() > 0 && line.charAt(0) == '\uFEFF') {
                        line = line.substring(1);
                    }
                }
                int code = lineCut ? InvalidJadException.INVALID_VALUE : parseLine(line);
                noteLine(line, code, first == 0);
                if (first == 0) {
                    first = code;
                }
            }
        } finally {
            lineBuffer = null;
        }
        return first;
    }

    /** The name of the text being parsed, for messages ("JAD", "manifest"). */
    protected String textName() {
        return "text";
    }

    /**
     * Keeps where the key of a line was read, and for the first faulty line (first) where the
     * fault is: the key and the line, or the line and its start when it has no key.
     */
    private void noteLine(String line, int code, boolean first) {
        int colon = line.indexOf(':');
        String key = colon > 0 ? line.substring(0, colon) : null;
        String at = "line " + lineStart + " of the " + textName();
        if (key != null && keyLines.get(key) == null) {
            keyLines.put(key, at);
        }
        if (code != 0 && first && lineCut) {
            problem = lineTooLong(key);
        } else if (code != 0 && first) {
            String quoted = line.length() > QUOTED ? line.substring(0, QUOTED) + "..." : line;
            problem = key != null ? printable(key) + ", " + at : at + ": " + printable(quoted);
        }
    }

    /** The words for a line cut at MAX_LINE: its attribute's name (key, null when none) and the limit. */
    private static String lineTooLong(String key) {
        String name = key != null && key.length() <= 64 ? printable(key.trim()) : "a line";
        return name + ": line longer than " + MAX_LINE + " characters";
    }

    /** The text with each control character as '?', so that a message cannot play the terminal. */
    private static String printable(String text) {
        StringBuffer b = new StringBuffer(text.length());
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            b.append(c < 0x20 || c == 0x7F ? '?' : c);
        }
        return b.toString();
    }

    /**
     * Where the first non-zero code of the last parse came from ("MIDlet-Jar-Size, line 5 of
     * the JAD"), or null when it gave none.
     */
    public String problem() {
        return problem;
    }

    /** The key and the line it was read from ("MIDlet-1, line 7 of the JAD"), or the key alone. */
    public String where(String key) {
        Object at = keyLines.get(key);
        return at == null ? key : key + ", " + at;
    }

    /** Splits one logical line into key and value and offers them; empty lines give 0. */
    private int parseLine(String line) {
        if (line.length() == 0) {
            return 0;
        }
        int colon = line.indexOf(':');
        if (colon <= 0) {
            return InvalidJadException.INVALID_KEY;
        }
        return addAttribute(line.substring(0, colon), line.substring(colon + 1).trim());
    }

    /**
     * The next character of in for readLine, which has read previous (-1 for none) and holds
     * length characters of the logical line. Bytes the charset cannot decode are an
     * IOException that names where they are: the attribute when the line has its key already,
     * and the text line (a line end just read means they begin the next one).
     */
    private int read(Reader in, int previous, int length) throws IOException {
        try {
            return in.read();
        } catch (IOException e) {
            int line = previous == '\n' || previous == '\r' ? nextLine + 1 : nextLine;
            String at = "line " + line + " of the " + textName();
            if (previous != '\n' && previous != '\r') {
                String read = new String(lineBuffer, 0, length < lineBuffer.length ? length : lineBuffer.length);
                int colon = read.indexOf(':');
                if (colon > 0 && colon <= 64) {
                    at = printable(read.substring(0, colon).trim()) + ", " + at;
                }
            }
            String why = e.getMessage() != null ? e.getMessage() : "bytes that are not " + charsetName;
            throw new IOException(at + ": " + why);
        }
    }

    /** One logical line without its line ends, or null at the end of the input. */
    public String readLine(Reader in) throws IOException {
        if (lineBuffer == null) {
            lineBuffer = new char[512];
        }
        int length = 0;
        lineCut = false;
        lineStart = nextLine;
        int c = pushback != -2 ? pushback : read(in, -1, 0);
        pushback = -2;
        int previous = -1;
        boolean any = false;
        while (c != -1) {
            any = true;
            if (previous == '\n' || previous == '\r') {
                if (c == ' ') {
                    nextLine++;
                    previous = ' ';
                    c = read(in, previous, length);
                    continue;
                }
                if (!(previous == '\r' && c == '\n')) {
                    nextLine++;
                    pushback = c;
                    break;
                }
            }
            if (c != '\r' && c != '\n' && c != 0x1A) {
                if (length == lineBuffer.length) {
                    if (length >= MAX_LINE) {
                        lineCut = true;
                    } else {
                        char[] grown = new char[length + 128];
                        System.arraycopy(lineBuffer, 0, grown, 0, length);
                        lineBuffer = grown;
                    }
                }
                if (length < lineBuffer.length) {
                    lineBuffer[length++] = (char) c;
                }
            }
            previous = c;
            c = read(in, previous, length);
        }
        if (!any || (c == -1 && length == 0)) {
            return null;
        }
        return new String(lineBuffer, 0, length);
    }

    /** Throws InvalidJadException(reasons[i], names[i]) for the first name without a value. */
    public void checkRequired(String[] names, byte[] reasons) throws InvalidJadException {
        for (int i = 0; i < names.length; i++) {
            String v = get(names[i]);
            if (v == null || v.length() == 0) {
                throw new InvalidJadException(reasons[i], names[i]);
            }
        }
    }

    /** Appends the pairs of a suite's attribute file, until its end. */
    public synchronized void readBinary(String path) throws IOException {
        DataInputStream in = SuiteFiles.openDataInput(path);
        try {
            for (;;) {
                String key;
                try {
                    key = in.readUTF();
                } catch (EOFException e) {
                    return;
                }
                add(key, in.readUTF());
            }
        } finally {
            SuiteFiles.closeQuietly(in);
        }
    }

    /** Writes the list as a suite's attribute file through the atomic replace. */
    public synchronized void writeBinary(String path) throws IOException {
        final AttributeList list = this;
        SuiteFiles.writeAtomically(path, new SuiteFiles.Writer() {
            public void writeTo(DataOutputStream out) throws IOException {
                for (int i = 0; i < list.size(); i++) {
                    out.writeUTF(list.getKeyAt(i));
                    out.writeUTF(list.getValueAt(i));
                }
            }
        });
    }
}
