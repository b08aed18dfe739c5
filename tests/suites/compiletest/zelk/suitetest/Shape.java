/* A small class tree with an abstract method, for virtual calls in compiled suite code. */
package zelk.suitetest;

public abstract class Shape implements Measured {
    /** Shapes made so far (a static of a suite class). */
    static int made;

    /** Counts the shape. */
    Shape() {
        made++;
    }

    /** Twice the area, to stay in integers. */
    public abstract int doubleArea();

    /** The measure of a shape is its doubled area plus a kind number. */
    public int measure() {
        return doubleArea() + kind();
    }

    /** A number per class. */
    int kind() {
        return 0;
    }
}
