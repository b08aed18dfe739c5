/*
 * The root of the conditions that a program may reasonably catch.
 */
package java.lang;

public class Exception extends Throwable {
    /** Creates an exception without a message. */
    public Exception() {
    }

    /** Creates an exception with the given message. */
    public Exception(String s) {
        super(s);
    }
}
