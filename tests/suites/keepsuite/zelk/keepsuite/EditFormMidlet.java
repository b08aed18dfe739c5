/*
 * A Form whose destroyApp prints what its fields hold: a text field, a password field and a
 * date field. What the user typed or set last, not yet handed over by a command or a focus
 * change, must be in them when the run ends (the window's close, the exit key, the Exit
 * command's own destroyApp and notifyDestroyed).
 */
package zelk.keepsuite;

import java.util.Date;
import java.util.TimeZone;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

public class EditFormMidlet extends MIDlet implements CommandListener {
    /** The date the date field starts with: 2009-02-13 23:31 UTC (a DATE_TIME field keeps no seconds). */
    static final long START_DATE = 1234567860000L;

    private TextField text;
    private TextField secret;
    private DateField date;

    /** Shows the Form, the text field focused. */
    protected void startApp() {
        if (text != null) {
            return;
        }
        Form form = new Form("Edit form");
        text = new TextField("T", "abc", 20, TextField.ANY);
        secret = new TextField("P", "pw", 20, TextField.ANY | TextField.PASSWORD);
        date = new DateField("D", DateField.DATE_TIME, TimeZone.getTimeZone("GMT"));
        date.setDate(new Date(START_DATE));
        form.append(text);
        form.append(secret);
        form.append(date);
        form.addCommand(new Command("Exit", Command.EXIT, 1));
        form.setCommandListener(this);
        Display.getDisplay(this).setCurrent(form);
        System.out.println("keep: edit form shown");
    }

    /** Nothing to give up. */
    protected void pauseApp() {
    }

    /** Prints every field's value. */
    protected void destroyApp(boolean unconditional) {
        Date d = date.getDate();
        System.out.println("keep: destroyApp T=" + text.getString() + " P=" + secret.getString() + " D="
                + (d == null ? "none" : String.valueOf(d.getTime())));
    }

    /** Exit: the MIDlet's own end. */
    public void commandAction(Command c, Displayable d) {
        destroyApp(false);
        notifyDestroyed();
    }
}
