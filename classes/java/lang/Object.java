/*
 * The root of the class hierarchy. Identity, class and monitor operations are natives of
 * the VM; the remaining methods of the class arrive with the core library.
 */
package java.lang;

public class Object {
    /** Creates an object; the VM has already cleared its fields. */
    public Object() {
    }

    /** Returns the runtime class of this object. */
    public final native Class getClass();

    /** Returns the identity hash, which the VM keeps in the object header. */
    public native int hashCode();

    /** Compares by identity. */
    public boolean equals(Object obj) {
        return this == obj;
    }
}
