/*
 * A bridge that only records the peer calls the screens make, in the stand-in form UI's
 * words, so that a screen's own peer calls can be checked without showing it natively.
 */
package com.zelk.vmtests;

import com.zelk.midp.lcdui.NativeUiBridge;
import java.util.Date;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemCommandListener;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.lcdui.Ticker;

final class RecordingPeer extends NativeUiBridge {
    private final StringBuffer log = new StringBuffer();

    /** The calls recorded since the last take, one per line. */
    synchronized String take() {
        String s = log.toString();
        log.setLength(0);
        return s;
    }

    private synchronized void note(String line) {
        log.append(line).append('\n');
    }

    /** What the stand-in native editor holds, typed and not handed over; null: no editor. */
    String controlText;

    /** The stand-in date control's wall-clock value; Long.MIN_VALUE: none. */
    long controlDate = Long.MIN_VALUE;

    private int readControl(char[] into) {
        String t = controlText;
        if (t == null) {
            return -1;
        }
        t.getChars(0, Math.min(t.length(), into.length), into, 0);
        return t.length();
    }

    public int readText(TextField owner, char[] into) {
        return readControl(into);
    }

    public int readText(TextBox owner, char[] into) {
        return readControl(into);
    }

    public long readDate(DateField f) {
        return controlDate;
    }

    public void flushDisplay() {
        note("flush display");
    }

    public void setTitle(Displayable d, String title) {
        note(title == null ? "title null" : "title");
    }

    public void setTicker(Displayable d, Ticker t, String text) {
        note("ticker " + text);
    }

    public void addCommand(Displayable d, Command c) {
        note("add command");
    }

    public void removeCommand(Displayable d, Command c) {
        note("remove command");
    }

    public void setCommands(Displayable d) {
        note("commands");
    }

    public void itemsChanging(Form f, Item inserted, int index, int removed) {
        note("items changing " + (inserted != null ? 1 : 0) + " " + index + " " + removed);
    }

    public void itemsChanged(Form f, Item inserted, int index, int removed) {
        note("items changed " + (inserted != null ? 1 : 0) + " " + index + " " + removed);
    }

    public void setItemStateListener(Form f, ItemStateListener l) {
        note("item state listener " + (l != null ? 1 : 0));
    }

    public void addCommand(Item item, Command c) {
        note("item add command");
    }

    public void removeCommand(Item item, Command c) {
        note("item remove command");
    }

    public void setDefaultCommand(Item item, Command c) {
        note("item default command " + (c != null ? 1 : 0));
    }

    public void setLabel(Item item, String label) {
        note("item label " + label);
    }

    public void setLayout(Item item, int layout) {
        note("item layout 0x" + Integer.toHexString(layout));
    }

    public void setPreferredSize(Item item, int width, int height) {
        note("item size " + width + " " + height);
    }

    public void setItemCommandListener(Item item, ItemCommandListener l) {
    }

    public void setFitPolicy(ChoiceGroup g, int policy) {
        note("choice fit " + policy);
    }

    public void elementsChanged(ChoiceGroup g, String text, Image image, int index, int removed) {
        note("choice element " + index + " " + removed + " " + text);
    }

    public void setFont(ChoiceGroup g, int index, Font font) {
        note("choice font " + index + " " + (font != null ? 1 : 0));
    }

    public void setSelectedFlags(ChoiceGroup g, boolean[] flags) {
        note("choice flags");
    }

    public void setSelectedIndex(ChoiceGroup g, int index, boolean selected) {
        note("choice select " + index + " " + (selected ? 1 : 0));
    }

    public void setInputMode(DateField f, int mode, Date date) {
        note("date mode " + mode + " " + date.getTime());
    }

    public void setDate(DateField f, Date date) {
        note("date " + date.getTime());
    }

    public void setMaxValue(Gauge g, int maxValue, int value) {
        note("gauge max " + maxValue + " " + value);
    }

    public void setValue(Gauge g, int value) {
        note("gauge value " + value);
    }

    public void setAltText(ImageItem item, String text) {
        note("image alt " + text);
    }

    public void setImage(ImageItem item, Image snapshot) {
        note("image set " + (snapshot != null ? 1 : 0));
    }

    public void setAppearanceMode(ImageItem item) {
        note("image appearance");
    }

    public void setMinimumSize(Spacer s, int width, int height) {
        note("spacer size " + width + " " + height);
    }

    public void setText(StringItem item, String text) {
        note("string text " + text);
    }

    public void setFont(StringItem item, Font font) {
        note("string font " + (font != null ? 1 : 0));
    }

    public void setAppearanceMode(StringItem item) {
        note("string appearance");
    }

    public void textChanged(TextField owner, int offset, int removed, String inserted) {
        note("textfield text " + offset + " " + removed + " " + inserted);
    }

    public void setConstraints(TextField owner, int constraints) {
        note("textfield constraints 0x" + Integer.toHexString(constraints));
    }

    public void setInitialInputMode(TextField owner, String mode) {
        note("textfield mode " + mode);
    }

    public void setMaxSize(TextField owner, int maxSize) {
        note("textfield max " + maxSize);
    }

    public void setFitPolicy(List l, int policy) {
        note("list fit " + policy);
    }

    public void elementsChanged(List l, String text, Image image, int index, int removed) {
        note("list element " + index + " " + removed + " " + text);
    }

    public void setFont(List l, int index, Font font) {
        note("list font " + index + " " + (font != null ? 1 : 0));
    }

    public void setSelectCommand(List l, Command c) {
        note("list select command " + (c != null ? 1 : 0));
    }

    public void setSelectedFlags(List l, boolean[] flags) {
        note("list flags");
    }

    public void setSelectedIndex(List l, int index, boolean selected) {
        note("list select " + index + " " + (selected ? 1 : 0));
    }

    public void textChanged(TextBox owner, int offset, int removed, String inserted) {
        note("textbox text " + offset + " " + removed + " " + inserted);
    }

    public void setConstraints(TextBox owner, int constraints) {
        note("textbox constraints 0x" + Integer.toHexString(constraints));
    }

    public void setInitialInputMode(TextBox owner, String mode) {
        note("textbox mode " + mode);
    }

    public void setMaxSize(TextBox owner, int maxSize) {
        note("textbox max " + maxSize);
    }

    public void setString(Alert a, String text) {
        note("alert string " + text);
    }

    public void setImage(Alert a, Image displayImage) {
        note("alert image " + (displayImage != null ? 1 : 0));
    }

    public void setIndicator(Alert a, Gauge old, Gauge indicator) {
        note("alert indicator " + (old != null ? 1 : 0) + " " + (indicator != null ? 1 : 0));
    }

    public void indicatorChanged(Alert a, Gauge old, Gauge indicator) {
        note("alert indicator changed " + (old != null ? 1 : 0) + " " + (indicator != null ? 1 : 0));
    }

    public void setTimeout(Alert a, int timeout) {
        note("alert timeout " + timeout);
    }

    public void setType(Alert a, AlertType t) {
        note("alert type");
    }

    public void dismissed(Alert a, boolean byTimeout) {
        note("alert dismissed " + (byTimeout ? 1 : 0));
    }
}
