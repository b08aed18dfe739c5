/* An object that hands out controls by name. */
package javax.microedition.media;

public interface Controllable {
    /** Every control of the object. */
    Control[] getControls();

    /** The control of the given type name, or null. */
    Control getControl(String controlType);
}
