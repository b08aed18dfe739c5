/*
 * A PIM failure that carries a number besides its message; the forms without the number
 * leave it 0.
 */
package javax.microedition.pim;

public class UnsupportedFieldException extends RuntimeException {
    private final int field;

    /** No message, number 0. */
    public UnsupportedFieldException() {
        super();
        field = 0;
    }

    /** A message, number 0. */
    public UnsupportedFieldException(String detailMessage) {
        super(detailMessage);
        field = 0;
    }

    /** A message and its number. */
    public UnsupportedFieldException(String detailMessage, int field) {
        super(detailMessage);
        this.field = field;
    }

    /** The number given at construction. */
    public int getField() {
        return field;
    }
}
