/* The callee of FarCaller, compiled after it. */
package shapes;

public class FarCallee {
    static int f(int a) {
        return a * 2;
    }
}
