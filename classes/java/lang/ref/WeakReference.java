/*
 * A reference that does not keep its referent alive.
 */
package java.lang.ref;

public class WeakReference extends Reference {
    /** A weak reference to ref. */
    public WeakReference(Object ref) {
        link(ref);
    }
}
