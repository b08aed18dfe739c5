/*
 * Thrown when an index into  :a String lies outside its range.
 */
package java.lang;

public class StringIndexOutOfBoundsException extends IndexOutOfBoundsException {
    /** Creates an exception without a message. */
    public StringIndexOutOfBoundsException() {
    }

    /** Creates an exception with the given message. */
    public StringIndexOutOfBoundsException(String s) {
        super(s);
    }

    /** Creates an exception whose message names the index that was out of range. */
    public StringIndexOutOfBoundsException(int index) {
        super(new StringBuffer(16).append("String index out of range").append(index).toString());
    }
}
