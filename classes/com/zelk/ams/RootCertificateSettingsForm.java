/*
 * The root certificate settings: the roots of the signing store in the domain "trusted",
 * each with a box the user may clear to disable it (after a confirmation) or set to return it
 * to its default, and the roots of every other domain listed without boxes. OK writes the
 * flags into the store and saves "certs.dat" (a save that fails is shown and changes nothing);
 * Back saves nothing. The flags act on the next signature check.
 */
package com.zelk.ams;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.StringItem;

public class RootCertificateSettingsForm extends Form implements CommandListener, ItemStateListener {
    /** The domain whose roots the user may disable. */
    static final String EDITABLE_DOMAIN = "trusted";

    /** The manager's display. */
    private final Display display;
    /** The manager's screen shown again when the form is left. */
    private final Displayable back;
    /** One box per editable root. */
    final ChoiceGroup roots;
    /** The editable roots. */
    final CertificateEntry[] entries;
    /** Per root: the box state, true when the root keeps its default (no record). */
    final boolean[] useDefault;
    /** Per root: the flag saved when its box is cleared. */
    final boolean[] enabled;
    /** The root whose box changed last, or -1. */
    int changedIndex = -1;
    /** The signing store. */
    final CertificateStore store;
    public final Command okCommand = new Command(AmsTexts.text(219), AmsTexts.text(1), Command.OK, 1);
    public final Command backCommand = new Command(AmsTexts.text(222), AmsTexts.text(4), Command.CANCEL, 2);
    public final Command confirmDisableCommand =
        new Command(AmsTexts.text(231), AmsTexts.text(13), Command.OK, 1);
    public final Command confirmKeepCommand =
        new Command(AmsTexts.text(232), AmsTexts.text(14), Command.CANCEL, 2);
    /** Whether OK is on the form. */
    private boolean okAdded;

    /** The settings of the signing store's roots, shown on display by the caller, returning to back. */
    public RootCertificateSettingsForm(Display display, Displayable back) {
        super(AmsTexts.text(318));
        this.display = display;
        this.back = back;
        store = CertificateStore.getSigningStore();
        entries = store.entriesOfDomain(EDITABLE_DOMAIN);
        useDefault = new boolean[entries.length];
        enabled = new boolean[entries.length];
        roots = new ChoiceGroup(AmsTexts.text(319), Choice.MULTIPLE);
        for (int i = 0; i < entries.length; i++) {
            roots.append(store.label(entries[i]), null);
            useDefault[i] = store.isDefault(entries[i]);
            enabled[i] = store.isEnabled(entries[i]);
            roots.setSelectedIndex(i, useDefault[i]);
        }
        append(roots);
        append(new StringItem(AmsTexts.text(362), ""));
        CertificateEntry[] all = store.entriesOfDomain(null);
        for (int i = 0; i < all.length; i++) {
            if (!EDITABLE_DOMAIN.equals(all[i].domain)) {
                append(new StringItem(null, store.label(all[i]) + "\n"));
            }
        }
        addCommand(backCommand);
        setCommandListener(this);
        setItemStateListener(this);
    }

    /** A box changed: a cleared box asks for confirmation, a set one says it is back to its default. */
    public void itemStateChanged(Item item) {
        if (item != roots) {
            return;
        }
        if (!okAdded) {
            okAdded = true;
            addCommand(okCommand);
        }
        for (int i = 0; i < entries.length; i++) {
            boolean box = roots.isSelected(i);
            if (box == useDefault[i]) {
                continue;
            }
            useDefault[i] = box;
            changedIndex = i;
            Alert a;
            if (!box) {
                a = new Alert(AmsTexts.text(268), AmsTexts.text(327), null, AlertType.CONFIRMATION);
                a.setTimeout(Alert.FOREVER);
                a.addCommand(confirmDisableCommand);
                a.addCommand(confirmKeepCommand);
                a.setCommandListener(this);
            } else {
                a = new Alert(AmsTexts.text(50), AmsTexts.text(326), null, AlertType.INFO);
            }
            display.setCurrent(a, this);
            return;
        }
    }

    /** OK saves every root's flag; Back saves nothing; the confirmation answers set the flag. */
    public void commandAction(Command c, Displayable d) {
        if (c == okCommand) {
            if (!saveFlags()) {
                Alert a = new Alert(AmsTexts.text(49), CertificateStore.FLAGS_FILE, null, AlertType.ERROR);
                a.setTimeout(Alert.FOREVER);
                display.setCurrent(a, this);
                return;
            }
            goBack();
        } else if (c == backCommand) {
            goBack();
        } else if (c == confirmDisableCommand || c == confirmKeepCommand) {
            if (changedIndex >= 0) {
                enabled[changedIndex] = c == confirmKeepCommand;
            }
            display.setCurrent(this);
        }
    }

    /**
     * Gives every root its flag and saves "certs.dat"; when the file cannot be written the
     * store's flags go back to what they were, so that the roots in use match the file.
     */
    private boolean saveFlags() {
        boolean[] wasDefault = new boolean[entries.length];
        boolean[] wasEnabled = new boolean[entries.length];
        for (int i = 0; i < entries.length; i++) {
            wasDefault[i] = store.isDefault(entries[i]);
            wasEnabled[i] = store.isEnabled(entries[i]);
            store.setFlag(entries[i], useDefault[i], enabled[i]);
        }
        if (store.save()) {
            return true;
        }
        for (int i = 0; i < entries.length; i++) {
            store.setFlag(entries[i], wasDefault[i], wasEnabled[i]);
        }
        return false;
    }

    /** Shows the manager's screen again. */
    private void goBack() {
        if (back != null) {
            display.setCurrent(back);
        }
    }
}
