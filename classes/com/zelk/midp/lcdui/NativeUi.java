/*
 * The natives of the native form UI that the bridge calls: each passes its Java arguments on
 * unchanged, and the native side reads the objects' fields in place.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CustomItem;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.lcdui.game.GameCanvas;

public final class NativeUi {
    /** No instances. */
    private NativeUi() {
    }

    /** Opens the native UI event queue (counted per user). */
    public static native void openEventQueue();

    /** One user less; the queue goes with the last. */
    public static native void closeEventQueue();

    /** Native UI events carry targetId from now on. */
    static native void setEventTarget(Display d, int targetId);

    /** Native UI events are dropped until a target is set again. */
    static native void clearEventTarget(Display d);

    /** The window is cleared, full-screen mode off, and command ids count from 113 again. */
    static native void leaveDisplayable(Displayable old);

    static native void enterDisplayable(Displayable d);

    /**
     * The show sequence of d is complete (commands, items and ids in place): from now on the
     * screen takes input. Until then an input script does not report it as shown.
     */
    static native void screenComplete(Displayable d);

    /**
     * True when nobody can give the run input (no display and no input script): a screen that
     * waits for a key would wait for ever.
     */
    public static native boolean screenUnattended();

    static native void showCanvas(Canvas c);

    static native void showGameCanvas(GameCanvas c);

    /** The id of the Displayable the last show native showed. */
    static native int getShownId(Displayable d);

    /** The next command id. */
    static native int newId(Object o);

    static native void setTitle(Displayable d, String title);

    static native void setTicker(Displayable d, String text, boolean changed);

    static native void setCommands(Displayable d);

    static native void addCommand(Displayable d, Command c);

    static native void removeCommand(Displayable d, Command c);

    static native void setFullScreenMode(Canvas c, boolean on);

    static native void displayShown(int what);

    static native void displayHidden(int what);

    static native int canvasGetWidth(Canvas c);

    static native int canvasGetHeight(Canvas c);

    static native int canvasGetGameAction(Canvas c, int keyCode);

    static native int canvasGetKeyCode(Canvas c, int gameAction);

    static native String getKeyName(Canvas c, int keyCode);

    static native int getColor(Display d, int spec);

    static native int getBorderStyle(Display d, boolean highlighted);

    static native int getBestImageWidth(Display d, int type);

    static native int getBestImageHeight(Display d, int type);

    /** Copies the whole painted screen image to the shown Canvas's window. */
    static native void flushScreen(Canvas c, Graphics g);

    static native void flushRegion(Canvas c, Graphics g, int x, int y, int w, int h);

    static native void flushDisplay(Graphics g);

    static native void gameCanvasFlush(GameCanvas c, Graphics g);

    /**
     * A flush copied straight from the buffer to the window, or held back by the 40 ms rule
     * and left waiting in the buffer for the UI timer's copy (no copy into the screen image,
     * which stays behind the buffer until gameCanvasCatchUp); 0 when there is no window or the
     * canvas is not shown, with nothing taken.
     */
    static native int gameCanvasSendBuffer(GameCanvas c, Graphics g, Image buffer, boolean whole);

    /** Makes the next drawing of the buffer's changes into g's image include what it missed. */
    static native void gameCanvasCatchUp(Graphics g, Image buffer, boolean whole);

    /** Before g's image is drawn for the window: a frame still waiting goes into it first. */
    static native void gameCanvasSettle(Graphics g);

    static native void gameCanvasFlushRegion(GameCanvas c, Graphics g, int x, int y, int w, int h);

    // The screens and their items (Form, List, TextBox, Alert and the Form items).

    static native void showAlert(Alert a);
    static native void showList(List a);
    static native void showTextBox(TextBox a);
    static native void showForm(Form a);
    static native void beginItem(Item a);
    static native void createChoiceGroup(ChoiceGroup a);
    static native void createDateField(DateField a);
    static native void createGauge(Gauge a);
    static native void createImageItem(ImageItem a);
    static native void createSpacer(Spacer a);
    static native void createStringItem(StringItem a);
    static native void createTextField(TextField a);
    static native int finishItem(Item a);
    static native void createCustomItem(CustomItem a);
    static native int customItemGetGameAction(CustomItem a, int keyCode);
    static native int customItemGetContentWidth(CustomItem a);
    static native int customItemGetContentHeight(CustomItem a);
    static native void customItemInvalidate(CustomItem a);
    static native void customItemSetBuffer(CustomItem a, Graphics g);
    static native void customItemPaintRegion(CustomItem a, Graphics g, int x, int y, int w, int h);
    static native void customItemTraverseAnswer(CustomItem a, boolean kept, int direction);
    static native void formBeginChange(Form a, Item b, int c, int d);
    static native void formItemsChanged(Form a, Item b, int c, int d);
    static native void formSetItemStateListener(Form a, ItemStateListener b);
    static native void focusItem(Form a, Item b);
    static native int formGetScroll(Form a);
    static native void formSetScroll(Form a, int b);
    static native void itemFocusChanged(Form a, Item b, Item c);
    static native void itemAddCommand(Item a, Command b);
    static native void itemRemoveCommand(Item a, Command b);
    static native void itemSetDefaultCommand(Item a, Command b);
    static native void itemSetLabel(Item a, String b);
    static native void itemLayoutChanged(Item a, int b);
    static native void itemSizeChanged(Item a, int b, int c);
    static native int itemGetMinimumWidth(Item a, int b);
    static native int itemGetMinimumHeight(Item a, int b);
    static native int itemGetPreferredWidth(Item a, int b);
    static native int itemGetPreferredHeight(Item a, int b);
    /** The width a Form's item is laid out within: a CustomItem is asked its height for it. */
    static native int getItemWidthLimit();
    static native int formSupportsLayout(Form a);
    static native int spacerClampWidth(Spacer a, int b, int c);
    static native int spacerClampHeight(Spacer a, int b, int c);
    static native void spacerSetMinimumSize(Spacer a, int b, int c);
    static native void stringItemSetText(StringItem a, String b);
    static native void stringItemSetFont(StringItem a, Font b);
    static native int stringItemGetFont(StringItem a);
    static native void imageItemSetAltText(ImageItem a, String b);
    static native void imageItemSetImage(ImageItem a, Image b);
    static native void gaugeSetMaxValue(Gauge a, int b, int c);
    static native void gaugeSetValue(Gauge a, int b);
    static native void dateFieldSetInputMode(DateField a, int b, int c, int d);
    static native void dateFieldSetDate(DateField a, int b, int c);
    static native void listSetElement(List a, String b, Image c, int d, int e);
    static native void listSetFitPolicy(List a, int b);
    static native void listSetFont(List a, int b, Font c);
    static native int listGetFont(List a, int b);
    static native void listSetSelectCommand(List a, Command b);
    static native void listSetSelectedFlags(List a, boolean[] b);
    static native void listSetSelectedIndex(List a, int b, boolean c);
    static native void choiceSetElement(ChoiceGroup a, String b, Image c, int d, int e);
    static native void choiceSetFitPolicy(ChoiceGroup a, int b);
    static native void choiceSetFont(ChoiceGroup a, int b, Font c);
    static native int choiceGetFont(ChoiceGroup a, int b);
    static native void choiceSetSelectedFlags(ChoiceGroup a, boolean[] b);
    static native void choiceSetSelectedIndex(ChoiceGroup a, int b, boolean c);
    static native void textBoxSetText(TextBox a, int b, int c, String d);
    static native void textFieldSetText(TextField a, int b, int c, String d);
    static native void textBoxSetConstraints(TextBox a, int b);
    static native void textFieldSetConstraints(TextField a, int b);
    static native void textBoxSetInputMode(TextBox a, String b);
    static native void textFieldSetInputMode(TextField a, String b);
    static native void textBoxSetMaxSize(TextBox a, int b);
    static native void textFieldSetMaxSize(TextField a, int b);
    static native int textBoxClampMaxSize(TextBox a, int b);
    static native int textFieldClampMaxSize(TextField a, int b);
    static native int textBoxGetCaretPosition(TextBox a);
    static native int textFieldGetCaretPosition(TextField a);
    static native boolean textBoxSync(TextBox a, char[] b, int c);
    static native boolean textFieldSync(TextField a, char[] b, int c);
    static native int textBoxGetChars(TextBox a, char[] b);
    static native int textFieldGetChars(TextField a, char[] b);
    static native long dateFieldGetDate(DateField a);
    static native int alertGetDefaultTimeout(Alert a);
    static native boolean alertSetString(Alert a, String b);
    static native boolean alertSetImage(Alert a, Image b);
    static native void alertSetIndicator(Alert a, Gauge b, Gauge c);
    static native boolean alertIndicatorPeer(Alert a, Gauge b, Gauge c);
    static native void alertSetType(Alert a, int b);
    static native void alertDismissed(Alert a, boolean b);
    static native boolean playAlertSound(int a);
    static native int formGetWidth(Form a);
    static native int formGetHeight(Form a);
    static native int listGetWidth(List a);
    static native int listGetHeight(List a);
    static native int textBoxGetWidth(TextBox a);
    static native int textBoxGetHeight(TextBox a);
    static native int alertGetWidth(Alert a);
    static native int alertGetHeight(Alert a);
}
