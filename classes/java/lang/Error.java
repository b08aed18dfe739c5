/*
 * The root of the serious problems that a program should not try to catch.
 */
package java.lang;

public class Error extends Throwable {
    /** Creates an error without a message. */
    public Error() {
    }

    /** Creates an error with the given message. */
    public Error(String s) {
        super(s);
    }
}
