/* Calls a method of a class compiled after it (the call waits for the callee's code). */
package shapes;

public class FarCaller {
    public static int call(int a) {
        return FarCallee.f(a) + 1;
    }
}
