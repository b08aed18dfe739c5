/*
 * Field types as 16-bit type codes and method descriptors as 16-bit signature keys, spoken
 * in the key alphabet of the class image: 4-bit codes, two to a byte, low nibble first.
 * 0 Object, 1 String, 2 int[], 3 byte[], 4..11 the primitives, 12 char[], 13 void return
 * (ends the string), 14 end after a return type, 15 + three codes a 12-bit class number,
 * 15 15 + four codes a 16-bit class number. Short strings are held inline in the key
 * (top nibble 0xF); the others are entries of the signature name table.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;

public final class SignatureUtil {
    public static final int T_BOOLEAN = 4;
    public static final int T_CHAR = 5;
    public static final int T_FLOAT = 6;
    public static final int T_DOUBLE = 7;
    public static final int T_BYTE = 8;
    public static final int T_SHORT = 9;
    public static final int T_INT = 10;
    public static final int T_LONG = 11;
    /** Some reference type whose class is not known. */
    public static final int T_REFERENCE = 2;
    /** Code 13: void return, end of the string. */
    public static final int CODE_VOID = 13;
    /** Code 14: end of the string after a return type. */
    public static final int CODE_END = 14;
    /** The class number that stands for a class not found when the key was made. */
    public static final int BAD_CLASS = -32768;
    private static final int BUFFER_BYTES = 771;

    private static SignatureUtil shared;

    private byte[] buffer;
    private int writePos;
    private boolean halfPending;
    private boolean voidReturn;
    private int readKey;
    private int readPos;

    /** The single shared instance, made on first use. */
    public static synchronized SignatureUtil shared() {
        if (shared == null) {
            shared = new SignatureUtil();
        }
        return shared;
    }

    /** 'Z' 4, 'C' 5, 'F' 6, 'D' 7, 'B' 8, 'S' 9, 'I' 10, 'J' 11, 'L' and '[' 2, else 0. */
    public static int typeCodeForChar(char c) {
        switch (c) {
            case 'Z': return T_BOOLEAN;
            case 'C': return T_CHAR;
            case 'F': return T_FLOAT;
            case 'D': return T_DOUBLE;
            case 'B': return T_BYTE;
            case 'S': return T_SHORT;
            case 'I': return T_INT;
            case 'J': return T_LONG;
            case 'L':
            case '[':
                return T_REFERENCE;
            default:
                return 0;
        }
    }

    /** A code outside 0..15 (a class number) becomes 2. */
    public static int clampTypeCode(int code) {
        return code < 0 || code > 15 ? T_REFERENCE : code;
    }

    /** The type code of a field descriptor (slashes or dots); classes are found or made as placeholders. */
    public static int typeCodeForSignature(String descriptor) {
        char c = descriptor.length() == 0 ? 'V' : descriptor.charAt(0);
        int code = typeCodeForChar(c);
        if (code != T_REFERENCE) {
            return code;
        }
        String name = descriptor.replace('/', '.');
        if (c == 'L') {
            name = name.substring(1, name.length() - 1);
        }
        ClassDescriptor k = VM.loadClass(name, true);
        if (k == null) {
            throw Linkage.classNotFound(name);
        }
        return (short) k.classNumber;
    }

    /** The class with the given name, found or made as a placeholder; null when that fails. */
    static ClassDescriptor classNamed(String name) {
        try {
            return VM.loadClass(name, true);
        } catch (OutOfMemoryError e) {
            throw e;
        } catch (Error e) {
            return null;
        }
    }

    /** The class number of a class by name, found or made as a placeholder. */
    static int numberOf(String name) {
        ClassDescriptor k = classNamed(name);
        return k == null ? BAD_CLASS : k.classNumber;
    }

    /** The signature key of a method descriptor in dotted form. */
    public static int encode(String descriptor) {
        SignatureUtil s = shared();
        synchronized (s) {
            return s.encodeDescriptor(descriptor);
        }
    }

    /** Encodes into the buffer and makes the key. */
    private int encodeDescriptor(String d) {
        if (buffer == null) {
            buffer = new byte[BUFFER_BYTES];
        }
        buffer[0] = 0;
        buffer[1] = 0;
        writePos = 0;
        halfPending = false;
        voidReturn = false;
        int close = d.indexOf(')');
        int i = d.length() > 0 && d.charAt(0) == '(' ? 1 : 0;
        if (close < 0) {
            close = d.length();
        }
        while (i < close) {
            i = encodeType(d, i);
        }
        encodeType(d, close + 1);
        if (!voidReturn) {
            putCode(CODE_END);
        }
        if (writePos < 2 || (writePos == 2 && !halfPending && !voidReturn)) {
            return 0xF000 | ((buffer[1] & 0x0f) << 8) | (buffer[0] & 0xff);
        }
        int len = writePos + (halfPending ? 1 : 0);
        int key = VM.internName(VM.SIGNATURES, buffer, 0, len, true);
        return key;
    }

    /** Encodes the type starting at d[i]; returns the index after it. */
    private int encodeType(String d, int i) {
        char c = i < d.length() ? d.charAt(i) : 'V';
        int code = typeCodeForChar(c);
        if (code == 0) {
            putCode(CODE_VOID);
            voidReturn = true;
            return i + 1;
        }
        if (code != T_REFERENCE) {
            putCode(code);
            return i + 1;
        }
        int end;
        String name;
        if (c == '[') {
            end = i;
            while (end < d.length() && d.charAt(end) == '[') {
                end++;
            }
            if (end < d.length() && d.charAt(end) == 'L') {
                int semi = d.indexOf(';', end);
                end = semi < 0 ? d.length() : semi + 1;
            } else {
                end = Math.min(end + 1, d.length());
            }
            name = d.substring(i, end);
            if (name.equals("[I")) {
                putCode(2);
                return end;
            }
            if (name.equals("[B")) {
                putCode(3);
                return end;
            }
            if (name.equals("[C")) {
                putCode(12);
                return end;
            }
        } else {
            int semi = d.indexOf(';', i);
            end = semi < 0 ? d.length() : semi + 1;
            name = d.substring(i + 1, semi < 0 ? d.length() : semi);
        }
        if (name.equals("java.lang.Object")) {
            putCode(0);
        } else if (name.equals("java.lang.String")) {
            putCode(1);
        } else {
            putClassNumber(numberOf(name));
        }
        return end;
    }

    /** Writes a class number in the 12-bit form when it fits, else the 16-bit form. */
    private void putClassNumber(int n) {
        putCode(15);
        if ((n & 0x7FFFFF00) < 0xF00) {
            putCode((n >> 8) & 0xf);
            putCode((n >> 4) & 0xf);
            putCode(n & 0xf);
        } else {
            putCode(15);
            putCode((n >> 12) & 0xf);
            putCode((n >> 8) & 0xf);
            putCode((n >> 4) & 0xf);
            putCode(n & 0xf);
        }
    }

    /** Appends one 4-bit code, the first of a pair in the low half. */
    private void putCode(int code) {
        if (writePos >= BUFFER_BYTES) {
            throw Linkage.classFormatError();
        }
        if (!halfPending) {
            buffer[writePos] = (byte) code;
            halfPending = true;
        } else {
            buffer[writePos] = (byte) ((buffer[writePos] & 0x0f) | (code << 4));
            writePos++;
            halfPending = false;
            if (writePos < BUFFER_BYTES) {
                buffer[writePos] = 0;
            }
        }
    }

    /** Starts reading the types of a key. */
    public void start(int key) {
        readKey = key & 0xffff;
        readPos = 0;
        if ((readKey & 0xF000) != 0xF000) {
            if (buffer == null) {
                buffer = new byte[BUFFER_BYTES];
            }
            int len = VM.nameBytes(VM.SIGNATURES, readKey, null);
            if (len < 0 || len > BUFFER_BYTES) {
                readKey = 0xF00D;
            } else {
                VM.nameBytes(VM.SIGNATURES, readKey, buffer);
                for (int i = len; i < BUFFER_BYTES && i < len + 4; i++) {
                    buffer[i] = 0;
                }
                readLength = len;
            }
        }
    }

    private int readLength;

    /** The raw code at position i of the key being read. */
    private int codeAt(int i) {
        if ((readKey & 0xF000) == 0xF000) {
            return i >= 3 ? CODE_END : (readKey >> (4 * i)) & 0xf;
        }
        if (i / 2 >= readLength) {
            return CODE_END;
        }
        int b = buffer[i / 2] & 0xff;
        return (i & 1) == 0 ? b & 0xf : b >> 4;
    }

    /** The next type of the key being read: a type code, a class number, 14 at the end, 0 for void. */
    public int nextType() {
        int c = codeAt(readPos++);
        switch (c) {
            case 0: return numberOf("java.lang.Object");
            case 1: return numberOf("java.lang.String");
            case 2: return numberOf("[I");
            case 3: return numberOf("[B");
            case 12: return numberOf("[C");
            case 13: return 0;
            case 15: {
                int d = codeAt(readPos++);
                if (d == 15) {
                    int n = 0;
                    for (int i = 0; i < 4; i++) {
                        n = (n << 4) | codeAt(readPos++);
                    }
                    return (short) n;
                }
                int n = (d << 8) | (codeAt(readPos) << 4) | codeAt(readPos + 1);
                readPos += 2;
                return n;
            }
            default:
                return c;
        }
    }

    /** The descriptor text of a key, for messages. */
    public static String toText(int key) {
        SignatureUtil s = shared();
        synchronized (s) {
            s.start(key);
            StringBuffer args = new StringBuffer();
            String last = null;
            for (int guard = 0; guard < 2 * BUFFER_BYTES; guard++) {
                int t = s.nextType();
                if (t == 0) {
                    if (last != null) {
                        args.append(last);
                    }
                    last = "V";
                    break;
                }
                if (t == CODE_END) {
                    break;
                }
                if (last != null) {
                    args.append(last);
                }
                last = typeText(t);
            }
            return "(" + args + ")" + (last == null ? "V" : last);
        }
    }

    /** The descriptor text of one type code or class number. */
    public static String typeText(int t) {
        if (t >= T_BOOLEAN && t <= T_LONG) {
            return String.valueOf("ZCFDBSIJ".charAt(t - T_BOOLEAN));
        }
        ClassDescriptor c = VM.classForNumber(t);
        if (c == null) {
            return t == BAD_CLASS ? "Lcom.zelk.BAD_CLASS;" : "Lcom.zelk.UNKNOWN_CLASS;";
        }
        return c.isArray() ? c.name : "L" + c.name + ";";
    }

    /** Reads every argument type of a key into a new array (return type excluded). */
    public static int[] argumentTypes(int key) {
        SignatureUtil s = shared();
        synchronized (s) {
            int[] tmp = new int[16];
            int n = 0;
            s.start(key);
            while (true) {
                int t = s.nextType();
                if (t == 0 || t == CODE_END) {
                    break;
                }
                if (n == tmp.length) {
                    int[] g = new int[n * 2];
                    System.arraycopy(tmp, 0, g, 0, n);
                    tmp = g;
                }
                tmp[n++] = t;
                if (n > 2 * BUFFER_BYTES) {
                    break;
                }
            }
            // The last type read before 14 is the return type; before void it is an argument.
            boolean endsVoid = s.lastWasVoid(key);
            int count = endsVoid ? n : Math.max(0, n - 1);
            int[] out = new int[count];
            System.arraycopy(tmp, 0, out, 0, count);
            return out;
        }
    }

    /** The return type of a key: 0 for void, else its type code or class number. */
    public static int returnType(int key) {
        SignatureUtil s = shared();
        synchronized (s) {
            s.start(key);
            int last = 0;
            for (int guard = 0; guard < 2 * BUFFER_BYTES; guard++) {
                int t = s.nextType();
                if (t == 0) {
                    return 0;
                }
                if (t == CODE_END) {
                    return last;
                }
                last = t;
            }
            return last;
        }
    }

    /** Whether a key's string ends with the void code. */
    private boolean lastWasVoid(int key) {
        start(key);
        for (int guard = 0; guard < 2 * BUFFER_BYTES; guard++) {
            int t = nextType();
            if (t == 0) {
                return true;
            }
            if (t == CODE_END) {
                return false;
            }
        }
        return false;
    }
}
