/*
 * The application's listener for item values the user changed in a Form.
 */
package javax.microedition.lcdui;

public interface ItemStateListener {
    void itemStateChanged(Item item);
}
