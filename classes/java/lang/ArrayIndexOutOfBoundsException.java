/*
 * Thrown when an index into  :an array lies outside its range.
 */
package java.lang;

public class ArrayIndexOutOfBoundsException extends IndexOutOfBoundsException {
    /** Creates an exception without a message. */
    public ArrayIndexOutOfBoundsException() {
    }

    /** Creates an exception with the given message. */
    public ArrayIndexOutOfBoundsException(String s) {
        super(s);
    }

    /** Creates an exception whose message names the index that was out of range. */
    public ArrayIndexOutOfBoundsException(int index) {
        super(new StringBuffer(16).append("Array index out of range").append(index).toString());
    }
}
