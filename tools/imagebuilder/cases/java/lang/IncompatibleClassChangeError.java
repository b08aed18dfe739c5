/* Stand-in of the library exception class for the code generator's tests (image class). */
package java.lang;

public class IncompatibleClassChangeError extends Error {
    public IncompatibleClassChangeError() {
    }
}
