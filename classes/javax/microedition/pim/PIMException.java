/*
 * A PIM failure that carries a number besides its message; the forms without the number
 * leave it 0.
 */
package javax.microedition.pim;

public class PIMException extends Exception {
    public static final int FEATURE_NOT_SUPPORTED = 0;
    public static final int GENERAL_ERROR = 1;
    public static final int LIST_CLOSED = 2;
    public static final int LIST_NOT_ACCESSIBLE = 3;
    public static final int MAX_CATEGORIES_EXCEEDED = 4;
    public static final int UNSUPPORTED_VERSION = 5;
    public static final int UPDATE_ERROR = 6;

    private final int reason;

    /** No message, number 0. */
    public PIMException() {
        super();
        reason = 0;
    }

    /** A message, number 0. */
    public PIMException(String detailMessage) {
        super(detailMessage);
        reason = 0;
    }

    /** A message and its number. */
    public PIMException(String detailMessage, int reason) {
        super(detailMessage);
        this.reason = reason;
    }

    /** The number given at construction. */
    public int getReason() {
        return reason;
    }
}
