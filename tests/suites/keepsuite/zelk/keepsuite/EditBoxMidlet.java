/*
 * A TextBox whose destroyApp prints its text: what the user typed last must be in it when the
 * run ends, however it ends.
 */
package zelk.keepsuite;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

public class EditBoxMidlet extends MIDlet implements CommandListener {
    private TextBox box;

    /** Shows the TextBox. */
    protected void startApp() {
        if (box != null) {
            return;
        }
        box = new TextBox("Edit box", "abc", 20, TextField.ANY);
        box.addCommand(new Command("Exit", Command.EXIT, 1));
        box.setCommandListener(this);
        Display.getDisplay(this).setCurrent(box);
        System.out.println("keep: edit box shown");
    }

    /** Nothing to give up. */
    protected void pauseApp() {
    }

    /** Prints the text. */
    protected void destroyApp(boolean unconditional) {
        System.out.println("keep: destroyApp box=" + box.getString());
    }

    /** Exit: the MIDlet's own end. */
    public void commandAction(Command c, Displayable d) {
        destroyApp(false);
        notifyDestroyed();
    }
}
