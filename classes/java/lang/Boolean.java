/*
 * A boolean as an object; TRUE and FALSE are made by the class initialiser.
 */
package java.lang;

public final class Boolean {
    /** The object for true. */
    public static final Boolean TRUE = new Boolean(true);
    /** The object for false. */
    public static final Boolean FALSE = new Boolean(false);

    private final boolean value;

    /** Wraps value. */
    public Boolean(boolean value) {
        this.value = value;
    }

    /** The wrapped value. */
    public boolean booleanValue() {
        return value;
    }

    /** 1231 for true, 1237 for false. */
    public int hashCode() {
        return value ? 1231 : 1237;
    }

    /** True for a Boolean with the same value. */
    public boolean equals(Object obj) {
        return obj instanceof Boolean && ((Boolean) obj).value == value;
    }

    /** "true" or "false". */
    public String toString() {
        return value ? "true" : "false";
    }
}
