/* A rectangle. */
package zelk.suitetest;

public class Rect extends Shape {
    final int w;
    final int h;

    /** A w by h rectangle. */
    Rect(int w, int h) {
        this.w = w;
        this.h = h;
    }

    /** 2 * w * h. */
    public int doubleArea() {
        return 2 * w * h;
    }

    /** Kind 1. */
    int kind() {
        return 1;
    }

    /** Equal rectangles have equal sides. */
    public boolean equals(Object o) {
        return o instanceof Rect && ((Rect) o).w == w && ((Rect) o).h == h;
    }

    /** A hash from the sides, so Hashtable finds equal rectangles. */
    public int hashCode() {
        return w * 31 + h;
    }

    /** "Rect(w,h)". */
    public String toString() {
        return "Rect(" + w + "," + h + ")";
    }
}
