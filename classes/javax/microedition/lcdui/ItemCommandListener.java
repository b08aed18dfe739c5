/*
 * The application's listener for commands of an Item.
 */
package javax.microedition.lcdui;

public interface ItemCommandListener {
    void commandAction(Command c, Item item);
}
