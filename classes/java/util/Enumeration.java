/*
 * A one-pass walk over a sequence of elements.
 */
package java.util;

public interface Enumeration {
    /** Whether another element follows. */
    boolean hasMoreElements();

    /** The next element; NoSuchElementException past the end. */
    Object nextElement();
}
