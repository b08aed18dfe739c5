/*
 * The base of reference objects: the referent is a field that the collector does not trace,
 * and every linked reference sits on the global list that the collector walks to clear
 * references whose referent died.
 */
package java.lang.ref;

public abstract class Reference {
    private Object referent;
    private Reference next;

    /** Only the subclasses of this package make references. */
    Reference() {
    }

    /** Stores the referent and puts this reference on the collector's list. */
    native void link(Object referent);

    /** The referent, or null once it was cleared. */
    public Object get() {
        return referent;
    }

    /** Clears the referent. */
    public void clear() {
        referent = null;
    }
}
