/*
 * The root of everything that can be thrown; its methods arrive with the exception classes
 * of the core library.
 */
package java.lang;

public class Throwable {
    private String detailMessage;

    /** Creates a throwable without a message. */
    public Throwable() {
    }

    /** Creates a throwable with the given message. */
    public Throwable(String message) {
        detailMessage = message;
    }

    /** Returns the message, or null. */
    public String getMessage() {
        return detailMessage;
    }
}
