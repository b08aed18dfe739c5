/* A right triangle. */
package zelk.suitetest;

public final class Triangle extends Shape {
    private final int a;
    private final int b;

    /** Legs a and b. */
    Triangle(int a, int b) {
        this.a = a;
        this.b = b;
    }

    /** a * b. */
    public int doubleArea() {
        return a * b;
    }
}
