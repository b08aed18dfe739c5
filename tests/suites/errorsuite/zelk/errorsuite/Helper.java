/*
 * A class whose one method the hostile-suite test renames inside the class file it packs, so
 * that the MIDlet's call of it finds no method when the device links the suite.
 */
package zelk.errorsuite;

public class Helper {
    /** Answers 1 while the class file is left as compiled. */
    public static int linkMe() {
        return 1;
    }
}
