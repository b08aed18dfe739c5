/*
 * Paints as Paints does, as many times as the suite's "Pages-Many-Paints" attribute says: a
 * second count in the same suite, so that two runs differ only in how long they paint.
 */
package zelk.pagesuite;

public class ManyPaints extends Paints {
    String countKey() {
        return "Pages-Many-Paints";
    }
}
