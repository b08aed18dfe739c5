/*
 * A Form of three text fields and two commands that show an Alert in front of it, one that
 * ends by its timeout and one that waits for Done: whichever field had the focus has it again
 * when the Form returns, and the Form is scrolled as it was. A tall spacer puts the second
 * field below the first page, so that moving the focus to it scrolls the Form. destroyApp prints the fields, so typing after
 * the return shows where the focus went.
 */
package zelk.keepsuite;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

public class FocusFormMidlet extends MIDlet implements CommandListener {
    private final TextField[] fields = new TextField[3];
    private Form form;
    private Command timed;
    private Command modal;

    /** Shows the Form: a line of text, the three fields with a spacer after the first. */
    protected void startApp() {
        if (form != null) {
            return;
        }
        form = new Form("Focus form");
        form.append(new StringItem(null, "three fields"));
        String[] names = {"A", "B", "C"};
        for (int i = 0; i < fields.length; i++) {
            fields[i] = new TextField(names[i], names[i].toLowerCase(), 20, TextField.ANY);
            form.append(fields[i]);
            if (i == 0) {
                form.append(new Spacer(10, 200));
            }
        }
        timed = new Command("Timed", Command.SCREEN, 1);
        modal = new Command("Modal", Command.SCREEN, 2);
        form.addCommand(timed);
        form.addCommand(modal);
        form.setCommandListener(this);
        Display.getDisplay(this).setCurrent(form);
        System.out.println("keep: focus form shown");
    }

    /** Nothing to give up. */
    protected void pauseApp() {
    }

    /** Prints the fields. */
    protected void destroyApp(boolean unconditional) {
        System.out.println("keep: destroyApp A=" + fields[0].getString() + " B=" + fields[1].getString() + " C="
                + fields[2].getString());
    }

    /** Timed (the left soft key): an Alert of 1.5 s; Modal (the right one): an Alert until Done. */
    public void commandAction(Command c, Displayable d) {
        Alert alert = new Alert(c == timed ? "Timed alert" : "Modal alert", "in front of the form", null,
                AlertType.INFO);
        alert.setTimeout(c == timed ? 1500 : Alert.FOREVER);
        Display.getDisplay(this).setCurrent(alert, form);
    }
}
