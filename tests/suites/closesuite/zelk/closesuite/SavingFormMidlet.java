/*
 * A Form MIDlet that counts its runs in a record store: startApp shows how many records the
 * store holds, destroyApp adds one. Whatever ends the runtime in order (the exit key, a close
 * of its window) must reach destroyApp, so that the next run finds one record more.
 */
package zelk.closesuite;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.StringItem;
import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

public class SavingFormMidlet extends MIDlet {
    /** The record store that counts the runs. */
    static final String STORE = "closecount";

    /** Shows the number of runs saved so far. */
    protected void startApp() {
        int saved = savedRuns();
        Form form = new Form("Saving form");
        form.append(new StringItem(null, "saved runs: " + saved));
        // Three commands: the right soft key opens a menu of them.
        form.addCommand(new Command("Exit", Command.EXIT, 1));
        form.addCommand(new Command("Save", Command.SCREEN, 1));
        form.addCommand(new Command("Later", Command.SCREEN, 2));
        Display.getDisplay(this).setCurrent(form);
        System.out.println("closesuite: startApp saved " + saved);
    }

    /** Nothing to give up. */
    protected void pauseApp() {
    }

    /** Saves this run: one record more. */
    protected void destroyApp(boolean unconditional) {
        try {
            RecordStore store = RecordStore.openRecordStore(STORE, true);
            byte[] data = ("run " + (store.getNumRecords() + 1)).getBytes();
            int id = store.addRecord(data, 0, data.length);
            store.closeRecordStore();
            System.out.println("closesuite: destroyApp " + unconditional + " stored record " + id);
        } catch (Exception e) {
            System.out.println("closesuite: destroyApp failed " + e);
        }
    }

    /** The number of records in the store, 0 when it does not exist yet. */
    static int savedRuns() {
        try {
            RecordStore store = RecordStore.openRecordStore(STORE, true);
            int n = store.getNumRecords();
            store.closeRecordStore();
            return n;
        } catch (Exception e) {
            System.out.println("closesuite: cannot read the store " + e);
            return -1;
        }
    }
}
