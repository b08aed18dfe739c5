/*
 * An immutable sequence of UTF-16 units. Storage is a char array (value) with a byte offset
 * from the array object (16 + 2 * first index), or, for the Strings of the class image, no
 * array and the absolute address of the characters in the image's character pool. Substrings,
 * trim and the Strings made by StringBuffer.toString share the storage of their source.
 */
package java.lang;

import com.zelk.io.CharConv;
import com.zelk.system.VMRuntime;
import com.zelk.vm.ModifiedUtf8;
import java.io.UnsupportedEncodingException;

public final class String {
    /** Byte offset of element 0 from the start of an array object. */
    private static final int ARRAY_DATA = 16;

    /** Dynamic intern table made at start; the VM's interning reads it. */
    private static String[] dynamicInternTable;
    /** True when the default encoding is ISO-8859-1 and its built-in paths are used. */
    private static boolean latin1Default;

    private char[] value;
    private int offset;
    private int length;
    /** Next String of the same intern bucket (the VM's interning keeps it). */
    private String next;
    private byte interned;
    private byte inImage;

    /** Creates the empty String. */
    public String() {
    }

    /** Creates a String holding a copy of the characters of value. */
    public String(char[] value) {
        this(value, 0, value.length);
    }

    /** Creates a String holding a copy of count characters of value from offset. */
    public String(char[] value, int offset, int count) {
        if (offset < 0 || count < 0) {
            throw new StringIndexOutOfBoundsException();
        }
        if (value == null) {
            throw new NullPointerException();
        }
        if (offset > value.length - count) {
            throw new StringIndexOutOfBoundsException();
        }
        char[] copy = new char[count];
        System.arraycopy(value, offset, copy, 0, count);
        initChars(0, count, copy);
    }

    /** Decodes bytes in the default encoding. */
    public String(byte[] bytes) {
        this(bytes, 0, bytes.length);
    }

    /** Decodes length bytes from offset in the default encoding. */
    public String(byte[] bytes, int offset, int length) {
        char[] chars = latin1Default ? decodeLatin1(bytes, offset, length)
                : CharConv.getDefaultConverter().decode(bytes, offset, length);
        initChars(0, chars.length, chars);
    }

    /** Decodes length bytes from offset in the named encoding. */
    public String(byte[] bytes, int offset, int length, String enc) throws UnsupportedEncodingException {
        String n = CharConv.normalizeName(nonNull(enc));
        char[] chars = "ISO88591".equals(n) ? decodeLatin1(bytes, offset, length)
                : CharConv.getConverter(enc).decode(bytes, offset, length);
        initChars(0, chars.length, chars);
    }

    /** Decodes bytes in the named encoding. */
    public String(byte[] bytes, String enc) throws UnsupportedEncodingException {
        this(bytes, 0, bytes.length, enc);
    }

    /** Creates a String sharing the characters of s. */
    public String(String s) {
        value = s.value;
        offset = s.offset;
        length = s.length;
    }

    /** Creates a String sharing the characters that buffer holds now. */
    public String(StringBuffer buffer) {
        String s = buffer.toString();
        value = s.value;
        offset = s.offset;
        length = s.length;
    }

    /** Sets the storage: start is an index into array, or an absolute address when array is null. */
    void initChars(int start, int count, char[] array) {
        value = array;
        length = count;
        offset = array != null ? ARRAY_DATA + 2 * start : start;
    }

    /** Returns s, or throws NullPointerException when it is null. */
    private static String nonNull(String s) {
        if (s == null) {
            throw new NullPointerException();
        }
        return s;
    }

    /** Each byte of the range zero-extended into a new char array. */
    private static char[] decodeLatin1(byte[] bytes, int offset, int length) {
        if (offset < 0 || length < 0) {
            throw new StringIndexOutOfBoundsException();
        }
        if (offset > bytes.length - length) {
            throw new StringIndexOutOfBoundsException();
        }
        char[] chars = new char[length];
        for (int i = 0; i < length; i++) {
            chars[i] = (char) (bytes[offset + i] & 0xff);
        }
        return chars;
    }

    /** Reads character i without a bound check (the caller checked the range). */
    private char at(int i) {
        char[] v = value;
        if (v != null) {
            return v[((offset - ARRAY_DATA) >> 1) + i];
        }
        return VMRuntime.readChar(offset + 2 * i);
    }

    /** The index of character 0 in value (meaningful only when value is not null). */
    private int base() {
        return (offset - ARRAY_DATA) >> 1;
    }

    /** Returns the number of characters. */
    public int length() {
        return length;
    }

    /** Returns the character at index. */
    public char charAt(int index) {
        if (index < 0 || index >= length) {
            throw new StringIndexOutOfBoundsException();
        }
        return at(index);
    }

    /** Copies the characters srcBegin..srcEnd-1 into dst from dstBegin. */
    public void getChars(int srcBegin, int srcEnd, char[] dst, int dstBegin) {
        if (srcBegin < 0 || dstBegin < 0 || srcBegin > srcEnd || srcEnd > length) {
            throw new StringIndexOutOfBoundsException();
        }
        if (dst == null) {
            throw new NullPointerException();
        }
        int n = srcEnd - srcBegin;
        if (dstBegin + n > dst.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        copyTo(srcBegin, dst, dstBegin, n);
    }

    /** Block copy of n characters from index from into dst at at (ranges checked by the caller). */
    private void copyTo(int from, char[] dst, int at, int n) {
        if (value != null) {
            System.arraycopy(value, base() + from, dst, at, n);
        } else {
            VMRuntime.copyChars(offset + 2 * from, dst, at, n);
        }
    }

    /** The characters in the default encoding. */
    public byte[] getBytes() {
        if (latin1Default) {
            return encodeLatin1();
        }
        return CharConv.getDefaultConverter().encode(charsForConversion(), conversionStart(), length, false);
    }

    /** The characters in the named encoding. */
    public byte[] getBytes(String enc) throws UnsupportedEncodingException {
        String n = CharConv.normalizeName(nonNull(enc));
        if ("ISO88591".equals(n)) {
            return encodeLatin1();
        }
        return CharConv.getConverter(enc).encode(charsForConversion(), conversionStart(), length, false);
    }

    /** The array a converter reads: value, or a copy for an image String. */
    private char[] charsForConversion() {
        return value != null ? value : toCharArray();
    }

    /** The index in charsForConversion() of character 0. */
    private int conversionStart() {
        return value != null ? base() : 0;
    }

    /**
     * ISO-8859-1 bytes ('?' for characters above 0xFF); the byte behind the last element is
     * cleared when it still lies in the array's heap block, so natives may read a C string.
     */
    private byte[] encodeLatin1() {
        int n = length;
        byte[] b = new byte[n];
        for (int i = 0; i < n; i++) {
            char c = at(i);
            b[i] = (byte) (c < 0x100 ? c : '?');
        }
        VMRuntime.terminateByteArray(b);
        return b;
    }

    /** True for a String with the same characters. */
    public boolean equals(Object anObject) {
        if (this == anObject) {
            return true;
        }
        if (!(anObject instanceof String)) {
            return false;
        }
        String other = (String) anObject;
        int n = length;
        if (other.length != n) {
            return false;
        }
        for (int i = 0; i < n; i++) {
            if (at(i) != other.at(i)) {
                return false;
            }
        }
        return true;
    }

    /** Equality of the characters after upper-casing both (Latin-1 rules). */
    public boolean equalsIgnoreCase(String anotherString) {
        if (anotherString == null || anotherString.length != length) {
            return false;
        }
        return regionMatches(true, 0, anotherString, 0, length);
    }

    /** The difference of the first differing characters, else of the lengths. */
    public int compareTo(String anotherString) {
        if (anotherString == null) {
            throw new NullPointerException();
        }
        if (anotherString == this) {
            return 0;
        }
        int n = Math.min(length, anotherString.length);
        for (int i = 0; i < n; i++) {
            int d = at(i) - anotherString.at(i);
            if (d != 0) {
                return d;
            }
        }
        return length - anotherString.length;
    }

    /** Compares len characters from toffset with those of other from ooffset. */
    public boolean regionMatches(boolean ignoreCase, int toffset, String other, int ooffset, int len) {
        if (len <= 0) {
            return true;
        }
        if (ooffset < 0 || toffset < 0 || toffset > length - len) {
            return false;
        }
        if (other == null) {
            throw new NullPointerException();
        }
        if (ooffset > other.length - len) {
            return false;
        }
        for (int i = 0; i < len; i++) {
            char a = at(toffset + i);
            char b = other.at(ooffset + i);
            if (a != b && !(ignoreCase && Character.toUpperCase(a) == Character.toUpperCase(b))) {
                return false;
            }
        }
        return true;
    }

    /** Whether prefix occurs at toffset. */
    public boolean startsWith(String prefix, int toffset) {
        int n = prefix.length;
        if (toffset < 0 || toffset > length - n) {
            return false;
        }
        for (int i = 0; i < n; i++) {
            if (at(toffset + i) != prefix.at(i)) {
                return false;
            }
        }
        return true;
    }

    /** Whether this String begins with prefix. */
    public boolean startsWith(String prefix) {
        return startsWith(prefix, 0);
    }

    /** Whether this String ends with suffix. */
    public boolean endsWith(String suffix) {
        return startsWith(suffix, length - suffix.length);
    }

    /** h = 31 * h + c over the characters; computed on every call. */
    public int hashCode() {
        int h = 0;
        int n = length;
        for (int i = 0; i < n; i++) {
            h = 31 * h + at(i);
        }
        return h;
    }

    /** The first index of ch, or -1. */
    public int indexOf(int ch) {
        return indexOf(ch, 0);
    }

    /** The first index of ch at or after fromIndex, or -1. */
    public int indexOf(int ch, int fromIndex) {
        int n = length;
        if (fromIndex >= n) {
            return -1;
        }
        if (fromIndex < 0) {
            fromIndex = 0;
        }
        for (int i = fromIndex; i < n; i++) {
            if (at(i) == ch) {
                return i;
            }
        }
        return -1;
    }

    /** The last index of ch, or -1. */
    public int lastIndexOf(int ch) {
        return lastIndexOf(ch, length - 1);
    }

    /** The last index of ch at or before fromIndex, or -1. */
    public int lastIndexOf(int ch, int fromIndex) {
        if (fromIndex >= length) {
            fromIndex = length - 1;
        }
        for (int i = fromIndex; i >= 0; i--) {
            if (at(i) == ch) {
                return i;
            }
        }
        return -1;
    }

    /** The first index of str, or -1. */
    public int indexOf(String str) {
        return indexOf(str, 0);
    }

    /** The first index of str at or after fromIndex, or -1. */
    public int indexOf(String str, int fromIndex) {
        int m = nonNull(str).length;
        int n = length;
        if (fromIndex >= n) {
            return (n == 0 && fromIndex == 0 && m == 0) ? 0 : -1;
        }
        if (fromIndex < 0) {
            fromIndex = 0;
        }
        if (m == 0) {
            return fromIndex;
        }
        char first = str.at(0);
        int last = n - m;
        for (int p = fromIndex; p <= last; p++) {
            if (at(p) != first) {
                continue;
            }
            int k = 1;
            while (k < m && at(p + k) == str.at(k)) {
                k++;
            }
            if (k == m) {
                return p;
            }
        }
        return -1;
    }

    /** The characters from beginIndex to the end. */
    public String substring(int beginIndex) {
        return substring(beginIndex, length);
    }

    /** The characters beginIndex..endIndex-1, sharing this String's storage. */
    public String substring(int beginIndex, int endIndex) {
        if (beginIndex < 0 || endIndex > length || beginIndex > endIndex) {
            throw new StringIndexOutOfBoundsException();
        }
        if (beginIndex == 0 && endIndex == length) {
            return this;
        }
        String s = new String();
        s.value = value;
        s.offset = offset + 2 * beginIndex;
        s.length = endIndex - beginIndex;
        return s;
    }

    /** This String followed by str, in an array of its own. */
    public String concat(String str) {
        int m = nonNull(str).length;
        if (m == 0) {
            return this;
        }
        char[] chars = new char[length + m];
        copyTo(0, chars, 0, length);
        str.copyTo(0, chars, length, m);
        String s = new String();
        s.initChars(0, chars.length, chars);
        return s;
    }

    /** This String with every oldChar replaced by newChar; this String when none occurs. */
    public String replace(char oldChar, char newChar) {
        int first = indexOf(oldChar, 0);
        if (first < 0) {
            return this;
        }
        int n = length;
        char[] chars = new char[n];
        copyTo(0, chars, 0, first);
        for (int i = first; i < n; i++) {
            char c = at(i);
            chars[i] = c == oldChar ? newChar : c;
        }
        String s = new String();
        s.initChars(0, n, chars);
        return s;
    }

    /** This String in lower case (Latin-1 letters); this String when nothing changes. */
    public String toLowerCase() {
        return mapCase(false);
    }

    /** This String in upper case (Latin-1 letters); this String when nothing changes. */
    public String toUpperCase() {
        return mapCase(true);
    }

    /**
     * Scans while the characters already are in the target case; copies that prefix as a block
     * and maps every later character.
     */
    private String mapCase(boolean upper) {
        int n = length;
        int i = 0;
        while (i < n && (upper ? Character.isUpperCase(at(i)) : Character.isLowerCase(at(i)))) {
            i++;
        }
        if (i == n) {
            return this;
        }
        char[] chars = new char[n];
        copyTo(0, chars, 0, i);
        for (; i < n; i++) {
            char c = at(i);
            chars[i] = upper ? Character.toUpperCase(c) : Character.toLowerCase(c);
        }
        String s = new String();
        s.initChars(0, n, chars);
        return s;
    }

    /** This String without the characters up to U+0020 at both ends. */
    public String trim() {
        int begin = 0;
        int end = length;
        while (begin < end && at(begin) <= ' ') {
            begin++;
        }
        while (end > begin && at(end - 1) <= ' ') {
            end--;
        }
        return substring(begin, end);
    }

    /** Returns this String. */
    public String toString() {
        return this;
    }

    /** A new array holding the characters. */
    public char[] toCharArray() {
        char[] chars = new char[length];
        getChars(0, length, chars, 0);
        return chars;
    }

    /** "null" for null, else the object's toString. */
    public static String valueOf(Object obj) {
        return obj == null ? "null" : obj.toString();
    }

    /** A String copy of data. */
    public static String valueOf(char[] data) {
        return new String(data);
    }

    /** A String copy of count characters of data from offset. */
    public static String valueOf(char[] data, int offset, int count) {
        return new String(data, offset, count);
    }

    /** "true" or "false". */
    public static String valueOf(boolean b) {
        return b ? "true" : "false";
    }

    /** A String of the one character c. */
    public static String valueOf(char c) {
        char[] chars = { c };
        String s = new String();
        s.initChars(0, 1, chars);
        return s;
    }

    /** The decimal form of i. */
    public static String valueOf(int i) {
        return Integer.toString(i, 10);
    }

    /** The decimal form of l. */
    public static String valueOf(long l) {
        return Long.toString(l, 10);
    }

    /** The text form of f. */
    public static String valueOf(float f) {
        return Float.toString(f);
    }

    /** The text form of d. */
    public static String valueOf(double d) {
        return Double.toString(d);
    }

    /** The one interned String equal to this String. */
    public String intern() {
        return VMRuntime.internString(this, true);
    }

    /**
     * The String in modified UTF-8 in a new array sized exactly: one byte for U+0001-U+007F,
     * two for U+0000 and U+0080-U+07FF, three above. The name tables' writer does the work, so
     * the VM's names and this form cannot differ.
     */
    byte[] toUtf8() {
        return ModifiedUtf8.encode(this);
    }

    /** String.valueOf(a) followed by b, through one StringBuffer. */
    static String concatObjects(Object a, Object b) {
        return new StringBuffer(String.valueOf(a)).append(b).toString();
    }

    /**
     * Runs once at VM start before any Java thread: installs the intern tables and chooses the
     * built-in ISO-8859-1 paths when the default encoding is absent or ISO-8859-1.
     */
    static void initStatics() {
        VMRuntime.installImageInternTable();
        dynamicInternTable = new String[64];
        VMRuntime.setDynamicInternTable(dynamicInternTable);
        String enc = System.getProperty("microedition.encoding");
        latin1Default = enc == null || "ISO88591".equals(CharConv.normalizeName(enc));
    }
}
