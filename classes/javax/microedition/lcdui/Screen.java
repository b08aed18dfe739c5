/*
 * The base of the high-level screens (Form, List, TextBox, Alert); it adds nothing.
 */
package javax.microedition.lcdui;

public abstract class Screen extends Displayable {
    /** Only the package's screens derive from it. */
    Screen() {
    }
}
