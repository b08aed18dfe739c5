/*
 * A list of objects held weakly: entries whose object was collected read as null.
 */
package javax.microedition.lcdui.game;

import java.lang.ref.WeakReference;
import java.util.Vector;

final class WeakList {
    private final Vector refs = new Vector(10);

    void add(Object o) {
        refs.addElement(new WeakReference(o));
    }

    Object get(int i) {
        return ((WeakReference) refs.elementAt(i)).get();
    }

    void remove(int i) {
        refs.removeElementAt(i);
    }

    int size() {
        return refs.size();
    }
}
