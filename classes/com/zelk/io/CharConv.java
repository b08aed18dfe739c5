/*
 * The converter between bytes and characters of one encoding, and the lookup of converters by
 * encoding name. Converters are stateless and shared; the state of a stream (partial
 * sequences, carried surrogates) lives in the caller's work buffer.
 */
package com.zelk.io;

import java.io.DataInput;
import java.io.DataOutput;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.UnsupportedEncodingException;
import java.util.Hashtable;

import com.zelk.system.TextUtil;

public abstract class CharConv {
    private static CharConv defaultConverter;
    private static CharConv latin1;
    private static Hashtable cache;
    private static String packagePrefix;

    /**
     * Decodes bytes from in (or, when in is null, from din) into dst from off, up to len chars;
     * the number stored, or -1 at the end with nothing stored. work carries state between calls.
     */
    public abstract int readChars(char[] dst, int off, int len, InputStream in, DataInput din, byte[] work)
            throws IOException;

    /** A new array of exactly the chars that len bytes of src from off decode to. */
    public abstract char[] decode(byte[] src, int off, int len);

    /** Encodes len chars of src from off and writes the bytes to out (or dout) in chunks of work. */
    public abstract void writeChars(char[] src, int off, int len, OutputStream out, DataOutput dout, byte[] work)
            throws IOException;

    /** A new array of exactly the encoded bytes, plus a 0 byte when nulTerminate is set. */
    public abstract byte[] encode(char[] src, int off, int len, boolean nulTerminate);

    /** Ends a writer's output; pending is the last byte of its work buffer. Nothing here. */
    public void finish(OutputStream out, DataOutput dout, int pending) throws IOException {
    }

    /** Throws ArrayIndexOutOfBoundsException unless off..off+len-1 lies within an array of length n. */
    protected static void checkRange(int n, int off, int len) {
        if (off < 0 || len < 0 || off > n - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
    }

    /** Writes len bytes of b to out, or to dout when out is null. */
    protected static void put(OutputStream out, DataOutput dout, byte[] b, int len) throws IOException {
        if (out != null) {
            out.write(b, 0, len);
        } else {
            dout.write(b, 0, len);
        }
    }

    /** The name without '-' and '_', in upper case; "USASCII" becomes "ISO88591"; null for null. */
    public static String normalizeName(String name) {
        if (name == null) {
            return null;
        }
        String n = TextUtil.filterChars(name, "-_", false).toUpperCase();
        return "USASCII".equals(n) ? "ISO88591" : n;
    }

    /** The converter of "microedition.encoding", made once; Error when that encoding is unknown. */
    public static CharConv getDefaultConverter() {
        synchronized (CharConv.class) {
            try {
                return defaultConverterLocked();
            } catch (UnsupportedEncodingException e) {
                throw new Error("UnsupportedEncodingException for default encoding");
            }
        }
    }

    /** The cached default converter, looked up on first use (caller holds the class lock). */
    private static CharConv defaultConverterLocked() throws UnsupportedEncodingException {
        if (defaultConverter == null) {
            String enc = System.getProperty("microedition.encoding");
            defaultConverter = enc == null ? iso88591() : lookup(enc);
        }
        return defaultConverter;
    }

    /** The converter for an encoding name (null: the default converter). */
    public static CharConv getConverter(String name) throws UnsupportedEncodingException {
        synchronized (CharConv.class) {
            if (name == null) {
                return defaultConverterLocked();
            }
            return lookup(name);
        }
    }

    /** The one ISO-8859-1 converter (caller holds the class lock). */
    private static CharConv iso88591() {
        if (latin1 == null) {
            latin1 = new CharConvISO88591();
        }
        return latin1;
    }

    /**
     * Normalises the name; ISO-8859-1 is built in; other converters are classes named by the
     * property "file.encoding.mapping." + name or by the package prefix and "CharConv" + name,
     * made once and cached under the name and the class name.
     */
    private static CharConv lookup(String name) throws UnsupportedEncodingException {
        String n = normalizeName(name);
        if ("ISO88591".equals(n)) {
            return iso88591();
        }
        if (cache != null) {
            CharConv c = (CharConv) cache.get(n);
            if (c != null) {
                return c;
            }
        }
        String className = System.getProperty("file.encoding.mapping." + n);
        if (className == null) {
            if (packagePrefix == null) {
                packagePrefix = System.getProperty("file.encoding.packagePrefix");
                if (packagePrefix == null) {
                    packagePrefix = "com.zelk.io";
                }
            }
            className = packagePrefix + ".CharConv" + n;
        }
        if (cache != null) {
            CharConv c = (CharConv) cache.get(className);
            if (c != null) {
                cache.put(n, c);
                return c;
            }
        }
        CharConv c;
        try {
            c = (CharConv) Class.forName(className).newInstance();
        } catch (ClassNotFoundException e) {
            throw new UnsupportedEncodingException(e.getMessage() + "/" + n);
        } catch (InstantiationException e) {
            throw new UnsupportedEncodingException(e.getMessage() + "/" + n);
        } catch (IllegalAccessException e) {
            throw new UnsupportedEncodingException(e.getMessage() + "/" + n);
        }
        if (cache == null) {
            cache = new Hashtable(4);
        }
        cache.put(n, c);
        cache.put(className, c);
        return c;
    }
}
