/*
 * The receiver of a Displayable's commands.
 */
package javax.microedition.lcdui;

public interface CommandListener {
    void commandAction(Command c, Displayable d);
}
