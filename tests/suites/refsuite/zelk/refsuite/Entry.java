/*
 * A cache entry as suites write them: a weak reference to the cached object that adds fields
 * of its own, references among them, which the entry holds strongly.
 */
package zelk.refsuite;

import java.lang.ref.WeakReference;

public class Entry extends WeakReference {
    /** The entry's key. */
    final String key;
    /** What the entry remembers of its object. */
    final int[] value;
    /** The next entry of the chain. */
    Entry next;
    /** A number that follows the references in the layout. */
    final int number;

    /** An entry weakly holding referent, with its key, value and number. */
    Entry(Object referent, String key, int[] value, int number) {
        super(referent);
        this.key = key;
        this.value = value;
        this.number = number;
    }
}
