/*
 * Reads "key: value" texts (JADs and manifests) into an ordered attribute list: logical lines
 * joined across continuation lines, every pair offered to addAttribute, whose first non-zero
 * code the parse returns. Lines are bounded (a longer one is cut and gives code 29, and
 * firstProblem names its attribute and the limit), so a hostile text cannot grow the heap
 * without end. Also reads and writes the binary attribute file of an installed suite.
 */
package com.zelk.ams;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.Reader;

import com.zelk.system.AttributeList;

public abstract class AttributeFileParser extends AttributeList {
    /** The longest logical line kept, in characters; a longer line gives code 29. */
    public static final int MAX_LINE = 8192;
    /** The code of a syntax error in a key. */
    public static final int KEY_SYNTAX = 28;
    /** The code of a syntax error in a value (also an over-long line). */
    public static final int VALUE_SYNTAX = 29;

    /** The line being read; null outside parse. */
    protected char[] lineBuffer;
    /** The first character of the next line, read ahead; -2 when none. */
    protected int pushback = -2;
    /** Set by readLine when the line it returned was cut at MAX_LINE. */
    private boolean lineCut;
    /** What gave the first non-zero code of the last parse, when words say more than it. */
    private String firstProblem;

    /** Offers one pair; 0 when accepted, else a reason code. */
    public int addAttribute(String key, String value) {
        if (key.indexOf(' ') >= 0 || key.indexOf('\t') >= 0) {
            return KEY_SYNTAX;
        }
        put(key, value);
        return 0;
    }

    /** Reads the text in charset ("UTF-8" when null); the first non-zero code, or 0. */
    public int parse(InputStream in, String charset) throws IOException {
        Reader reader = new InputStreamReader(in, charset == null ? "UTF-8" : charset);
        lineBuffer = new char[512];
        pushback = -2;
        int first = 0;
        firstProblem = null;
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
                int code = lineCut ? VALUE_SYNTAX : parseLine(line);
                if (first == 0 && code != 0) {
                    first = code;
                    if (lineCut) {
                        firstProblem = lineTooLong(line);
                    }
                }
            }
        } finally {
            lineBuffer = null;
        }
        return first;
    }

    /**
     * The words of the first problem of the last parse when it was a line over MAX_LINE (its
     * attribute and the limit), else null.
     */
    public String firstProblem() {
        return firstProblem;
    }

    /** The words for a line cut at MAX_LINE: its attribute's name and the limit. */
    private static String lineTooLong(String line) {
        int colon = line.indexOf(':');
        String key = colon > 0 && colon <= 64 ? line.substring(0, colon).trim() : null;
        return (key != null ? key : "a line") + ": line longer than " + MAX_LINE + " characters";
    }

    /** Splits one logical line into key and value and offers them; empty lines give 0. */
    private int parseLine(String line) {
        if (line.length() == 0) {
            return 0;
        }
        int colon = line.indexOf(':');
        if (colon <= 0) {
            return KEY_SYNTAX;
        }
        return addAttribute(line.substring(0, colon), line.substring(colon + 1).trim());
    }

    /** One logical line without its line ends, or null at the end of the input. */
    public String readLine(Reader in) throws IOException {
        if (lineBuffer == null) {
            lineBuffer = new char[512];
        }
        int length = 0;
        lineCut = false;
        int c = pushback != -2 ? pushback : in.read();
        pushback = -2;
        int previous = -1;
        boolean any = false;
        while (c != -1) {
            any = true;
            if (previous == '\n' || previous == '\r') {
                if (c == ' ') {
                    previous = ' ';
                    c = in.read();
                    continue;
                }
                if (!(previous == '\r' && c == '\n')) {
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
            c = in.read();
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
