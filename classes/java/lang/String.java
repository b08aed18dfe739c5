/*
 * An immutable sequence of UTF-16 units over a shared character array; its methods arrive
 * with the core library.
 */
package java.lang;

public final class String {
    private char[] value;
    private int offset;
    private int count;

    /** Returns the number of UTF-16 units. */
    public int length() {
        return count;
    }
}
