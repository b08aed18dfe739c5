/*
 * The Java side of the native form UI for one Display: shows one Displayable at a time
 * (clearing the window, numbering the objects, creating the native controls), is the peer
 * of what it shows and of a shown Form's items, maps native ids back to objects for the
 * native UI events, answers the display queries, and owns the repaint cycle of Canvases: the
 * request list with its runner, the after-paint Runnables of callSerially, and the cached
 * screen image.
 */
package com.zelk.midp.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.system.ObjectList;
import com.zelk.system.TaskRequestBroker;
import java.io.PrintStream;
import java.util.Date;
import java.util.Enumeration;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CustomItem;
import javax.microedition.lcdui.CommandListener;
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
import javax.microedition.lcdui.ItemCommandListener;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.lcdui.Ticker;
import javax.microedition.lcdui.game.GameCanvas;

public class NativeUiBridge extends ScreenMetrics implements AlertPeer, CanvasPeer, ChoiceGroupPeer, DateFieldPeer,
    DisplayPeer, DisplayablePeer, FormPeer, GaugePeer, ImageItemPeer, ItemPeer, ListPeer, SpacerPeer, StringItemPeer,
    TextBoxPeer, TextFieldPeer {
    Display display;
    FeedbackControl feedback;
    UiEventLoop eventLoop;
    Displayable shownDisplayable;
    Ticker shownTicker;
    final Object paintLock;
    int screenImageWidth;
    int screenImageHeight;
    int eventTargetId;
    final IntHashtable itemMap;
    final IntHashtable displayableMap;
    final IntHashtable commandMap;
    Object traversedItem;
    final Object afterPaintLock;
    ObjectList afterPaintQueue;
    ObjectList afterPaintBatch;
    final ObjectList repaintRequests;
    final Object repaintLock;
    final RepaintRunner repaintRunner;

    public static String stagedText;
    public static boolean[] stagedSelectedFlags;
    public static Object focusedItem;
    public static String selectCommandLabel;
    public static String dismissCommandLabel;
    static Graphics screenGraphics;
    static NativeUiEventHandler eventHandler;
    public static boolean stagedHasDate;
    public static int stagedDateHigh;
    public static int stagedDateLow;
    public static int stagedMinContentWidth;
    public static int stagedMinContentHeight;
    public static int stagedPrefContentWidth;
    public static int stagedPrefContentHeight;
    /** The size of the shared screen image (it lives as long as screenGraphics). */
    static int sharedImageWidth;
    static int sharedImageHeight;
    /**
     * The GameCanvas buffer whose pixels the screen image holds everywhere outside the box
     * drawn on the buffer since its last flush, and the Canvas size then; null once anything
     * else may have drawn into the screen image (a paint, a new image), so that the next flush
     * draws the whole buffer.
     */
    static Image heldBuffer;
    static int heldWidth;
    static int heldHeight;

    /**
     * The labels and the receiver of native UI events, registered under 501 with the first
     * bridge (class initialisers run when the VM starts, before any UI is wanted).
     */
    private static synchronized void setUpClass() {
        if (eventHandler == null) {
            selectCommandLabel = UiTexts.text(5);
            dismissCommandLabel = UiTexts.text(6);
            eventHandler = new NativeUiEventHandler();
            TaskRequestBroker.getInstance().addHandler(eventHandler, 501, 0);
        }
    }

    /** A bridge with its maps, repaint state, event thread and feedback control. */
    protected NativeUiBridge() {
        setUpClass();
        DisplayDevice.ensureRead();
        paintLock = new Object();
        itemMap = new IntHashtable(16);
        displayableMap = new IntHashtable(16);
        commandMap = new IntHashtable(16);
        afterPaintLock = new Object();
        afterPaintQueue = new ObjectList(10, 0);
        afterPaintBatch = new ObjectList(10, 0);
        repaintRequests = new ObjectList(10, 0);
        repaintLock = new Object();
        repaintRunner = new RepaintRunner(this);
        eventLoop = new UiEventLoop();
        feedback = new FeedbackControl(eventLoop);
        NativeUi.openEventQueue();
        eventTargetId = eventHandler.register(this);
    }

    /** A new bridge. */
    public static NativeUiBridge create() {
        return new NativeUiBridge();
    }

    /** The receiver of all native UI events. */
    public static synchronized NativeUiEventHandler eventHandler() {
        return eventHandler;
    }

    public void setDisplay(Display d) {
        display = d;
    }

    public Display display() {
        return display;
    }

    public UiEventLoop eventLoop() {
        return eventLoop;
    }

    public FeedbackControl feedback() {
        return feedback;
    }

    public Object paintLock() {
        return paintLock;
    }

    public int eventTargetId() {
        return eventTargetId;
    }

    /** The Displayable shown now, or null. */
    public Displayable shownDisplayable() {
        return shownDisplayable;
    }

    /** Ends the bridge with its Display: the event thread stops and the target id is free. */
    public void close() {
        NativeUi.closeEventQueue();
        eventLoop.stop();
        eventHandler.unregister(eventTargetId, this);
    }

    // DisplayPeer.

    public void unobscured(Display d) {
    }

    public void setCurrent(Display d, Displayable now) {
        showIfChanged(now);
    }

    public void background(Display d) {
        eventLoop.detachFromDispatcher();
        NativeUi.clearEventTarget(d);
        showIfChanged(null);
    }

    public void foreground(Display d) {
        eventLoop.attachToDispatcher();
        NativeUi.setEventTarget(d, eventTargetId);
        showIfChanged(d.getCurrent());
    }

    public void screenRotated(Display d) {
        Displayable s = shownDisplayable;
        if (s == null) {
            return;
        }
        if (s instanceof Canvas && LcduiAccess.isCanvasPainting((Canvas) s)) {
            System.out.println("The midlet is painting, just ingore the rotate");
            return;
        }
        show(s, false);
        shown(d, s, null);
        if (s instanceof GameCanvas) {
            javax.microedition.lcdui.game.GameCanvasAccess.notifySizeChanged((GameCanvas) s, s.getWidth(), s.getHeight());
        }
    }

    // DisplayablePeer and CanvasPeer.

    public void shown(Display display, Displayable d, Object focus) {
        if (d instanceof Canvas) {
            Canvas c = (Canvas) d;
            LcduiAccess.fireSizeChanged(d, NativeUi.canvasGetWidth(c), NativeUi.canvasGetHeight(c));
        } else if (d instanceof Form) {
            Form f = (Form) d;
            if (focus instanceof Item) {
                NativeUi.focusItem(f, (Item) focus);
            }
            LcduiAccess.fireSizeChanged(d, NativeUi.formGetWidth(f), NativeUi.formGetHeight(f));
        } else if (d instanceof Alert) {
            AlertType t = ((Alert) d).getType();
            if (t != null) {
                playAlertSound(t);
            }
        }
    }

    public void hidden(Display display, Displayable d) {
    }

    public void setTitle(Displayable d, String title) {
        NativeUi.setTitle(d, title);
    }

    public void setTicker(Displayable d, Ticker t, String text) {
        if (t == null) {
            NativeUi.setTicker(d, null, true);
        } else {
            NativeUi.setTicker(d, text, t != shownTicker);
        }
        shownTicker = t;
    }

    public void addCommand(Displayable d, Command c) {
        ensureCommandId(c);
        NativeUi.addCommand(d, c);
    }

    public void removeCommand(Displayable d, Command c) {
        NativeUi.removeCommand(d, c);
    }

    public void setCommands(Displayable d) {
        registerDisplayableCommands(d);
        NativeUi.setCommands(d);
    }

    public void setCommandListener(Displayable d, CommandListener l) {
    }

    public void setFullScreenMode(Canvas c, boolean on) {
        NativeUi.setFullScreenMode(c, on);
    }

    // Queries.

    public int getColor(Display d, int spec) {
        return NativeUi.getColor(d, spec);
    }

    public int getBorderStyle(Display d, boolean highlighted) {
        return NativeUi.getBorderStyle(d, highlighted);
    }

    public int getBestImageWidth(Display d, int type) {
        return NativeUi.getBestImageWidth(d, type);
    }

    public int getBestImageHeight(Display d, int type) {
        return NativeUi.getBestImageHeight(d, type);
    }

    public int getDisplayableWidth(Displayable d) {
        if (d instanceof Canvas) {
            return NativeUi.canvasGetWidth((Canvas) d);
        } else if (d instanceof Alert) {
            return NativeUi.alertGetWidth((Alert) d);
        } else if (d instanceof List) {
            return NativeUi.listGetWidth((List) d);
        } else if (d instanceof TextBox) {
            return NativeUi.textBoxGetWidth((TextBox) d);
        } else if (d instanceof Form) {
            return NativeUi.formGetWidth((Form) d);
        }
        throw new IllegalArgumentException(String.valueOf(d));
    }

    public int getDisplayableHeight(Displayable d) {
        if (d instanceof Canvas) {
            return NativeUi.canvasGetHeight((Canvas) d);
        } else if (d instanceof Alert) {
            return NativeUi.alertGetHeight((Alert) d);
        } else if (d instanceof List) {
            return NativeUi.listGetHeight((List) d);
        } else if (d instanceof TextBox) {
            return NativeUi.textBoxGetHeight((TextBox) d);
        } else if (d instanceof Form) {
            return NativeUi.formGetHeight((Form) d);
        }
        throw new IllegalArgumentException(String.valueOf(d));
    }

    public String getKeyName(Canvas c, int keyCode) {
        String s = NativeUi.getKeyName(c, keyCode);
        return s != null ? s : String.valueOf((char) (keyCode & 0xFFFF));
    }

    public int canvasGetGameAction(Canvas c, int keyCode) {
        return NativeUi.canvasGetGameAction(c, keyCode);
    }

    public int canvasGetKeyCode(Canvas c, int gameAction) {
        return NativeUi.canvasGetKeyCode(c, gameAction);
    }

    // Native ids.

    public Object lookupDisplayable(int id) {
        return displayableMap.get(id);
    }

    public Object lookupCommand(int id) {
        return commandMap.get(id);
    }

    public Object lookupItem(int id) {
        return itemMap.get(id);
    }

    /** Gives c an id unless it has one. */
    void ensureCommandId(Command c) {
        if (LcduiAccess.getCommandData(c) == null) {
            registerCommand(NativeUi.newId(c), c);
        }
    }

    /** Ids for every command of d, in order. */
    void registerDisplayableCommands(Displayable d) {
        int n = LcduiAccess.getDisplayableCommandCount(d);
        for (int i = 0; i < n; i++) {
            ensureCommandId(LcduiAccess.getDisplayableCommand(d, i));
        }
    }

    void registerDisplayable(int id, Displayable d) {
        displayableMap.put(id, d);
        LcduiAccess.setDisplayableData(d, new Integer(id));
    }

    void registerCommand(int id, Command c) {
        commandMap.put(id, c);
        LcduiAccess.setCommandData(c, new Integer(id));
    }

    void registerItem(int id, Item item) {
        itemMap.put(id, item);
        LcduiAccess.setItemData(item, new Integer(id));
    }

    /** Ids for every command of item, in order. */
    void registerItemCommands(Item item) {
        int n = LcduiAccess.getItemCommandCount(item);
        for (int i = 0; i < n; i++) {
            ensureCommandId(LcduiAccess.getItemCommand(item, i));
        }
    }

    /** Drops every id, the objects' peer data first. */
    void clearMaps() {
        for (Enumeration e = commandMap.elements(); e.hasMoreElements();) {
            LcduiAccess.setCommandData((Command) e.nextElement(), null);
        }
        commandMap.clear();
        for (Enumeration e = itemMap.elements(); e.hasMoreElements();) {
            LcduiAccess.setItemData((Item) e.nextElement(), null);
        }
        itemMap.clear();
        for (Enumeration e = displayableMap.elements(); e.hasMoreElements();) {
            LcduiAccess.setDisplayableData((Displayable) e.nextElement(), null);
        }
        displayableMap.clear();
    }

    // Showing.

    void showIfChanged(Displayable d) {
        if (d != shownDisplayable) {
            show(d, true);
        }
    }

    /** The setCurrent sequence: the window cleared, d shown with new ids, the bridge its peer. */
    void show(Displayable d, boolean flushAfterPaint) {
        if (flushAfterPaint) {
            boolean hadRequests;
            synchronized (repaintLock) {
                hadRequests = repaintRequests.size() != 0;
                repaintRequests.removeAllElements();
            }
            if (hadRequests) {
                runAfterPaint(takeAfterPaint());
            }
        }
        if (shownDisplayable != null) {
            // Its controls go with the next screen: what the user typed and no command or
            // focus change handed over yet is the application's from now on.
            LcduiAccess.commitUnreadEdits(shownDisplayable, display);
            if (shownDisplayable instanceof Form) {
                Form f = (Form) shownDisplayable;
                LcduiAccess.setFormScroll(f, NativeUi.formGetScroll(f));
            }
            attach(shownDisplayable, null);
        }
        focusedItem = null;
        traversedItem = null;
        NativeUi.leaveDisplayable(shownDisplayable);
        clearMaps();
        screenGraphics = null;
        shownDisplayable = d;
        shownTicker = d == null ? null : d.getTicker();
        if (d == null) {
            return;
        }
        NativeUi.enterDisplayable(d);
        registerDisplayableCommands(d);
        if (d instanceof GameCanvas) {
            NativeUi.showGameCanvas((GameCanvas) d);
        } else if (d instanceof Canvas) {
            NativeUi.showCanvas((Canvas) d);
        } else if (d instanceof Alert) {
            Alert a = (Alert) d;
            NativeUi.showAlert(a);
            if (a.getIndicator() != null) {
                createItemPeer(a.getIndicator());
            }
        } else if (d instanceof List) {
            List l = (List) d;
            stagedSelectedFlags = new boolean[l.size()];
            l.getSelectedFlags(stagedSelectedFlags);
            NativeUi.showList(l);
        } else if (d instanceof TextBox) {
            stagedText = ((TextBox) d).getString();
            NativeUi.showTextBox((TextBox) d);
        } else if (d instanceof Form) {
            Form f = (Form) d;
            NativeUi.showForm(f);
            for (int i = 0; i < f.size(); i++) {
                createItemPeer(f.get(i));
            }
            restoreFormPosition(f);
        } else {
            throw new IllegalArgumentException();
        }
        registerDisplayable(NativeUi.getShownId(d), d);
        stagedSelectedFlags = null;
        stagedText = null;
        attach(d, this);
        if (d instanceof List) {
            int selected = ((List) d).getSelectedIndex();
            if (selected != -1) {
                LcduiAccess.fireListFocusChanged((List) d, selected);
            }
        }
        NativeUi.screenComplete(d);
    }

    /**
     * A Form whose controls were just made again (back from an Alert or another screen, or from
     * the background) is scrolled where the user left it and focuses the item that had the
     * focus (scrolled into view should it not be). Done while the controls are new, so that no
     * focus the user moved since can be taken back; an item asked for (setCurrentItem) is
     * focused after this.
     */
    private void restoreFormPosition(Form f) {
        int scroll = LcduiAccess.getFormScroll(f);
        if (scroll != Integer.MIN_VALUE) {
            NativeUi.formSetScroll(f, scroll);
        }
        Item focus = LcduiAccess.getFormFocus(f);
        if (focus != null) {
            NativeUi.focusItem(f, focus);
        }
    }

    /** The listener step: b (null to detach) becomes the peer of d. */
    void attach(Displayable d, NativeUiBridge b) {
        if (d instanceof Canvas) {
            LcduiAccess.setCanvasListener((Canvas) d, b);
        } else if (d instanceof Alert) {
            LcduiAccess.setAlertListeners((Alert) d, b);
        } else if (d instanceof List) {
            LcduiAccess.setListListener((List) d, b);
        } else if (d instanceof TextBox) {
            LcduiAccess.setTextBoxListener((TextBox) d, b);
        } else if (d instanceof Form) {
            LcduiAccess.setFormListeners((Form) d, b);
        } else {
            throw new IllegalArgumentException();
        }
    }

    /** Makes item's native control in the shown Form (or Alert) and registers its id. */
    void createItemPeer(Item item) {
        Command dc = LcduiAccess.getItemDefaultCommand(item);
        if (dc != null) {
            ensureCommandId(dc);
        }
        registerItemCommands(item);
        NativeUi.beginItem(item);
        if (item instanceof CustomItem) {
            stageCustomItemSizes((CustomItem) item);
            NativeUi.createCustomItem((CustomItem) item);
        } else if (item instanceof ChoiceGroup) {
            ChoiceGroup g = (ChoiceGroup) item;
            stagedSelectedFlags = new boolean[g.size()];
            g.getSelectedFlags(stagedSelectedFlags);
            NativeUi.createChoiceGroup(g);
        } else if (item instanceof DateField) {
            DateField f = (DateField) item;
            // The native control counts in UTC: it gets the field's wall-clock time.
            long time = LcduiAccess.getDateFieldNativeMillis(f);
            stagedHasDate = LcduiAccess.hasDateFieldValue(f);
            stagedDateHigh = (int) (time >> 32);
            stagedDateLow = (int) time;
            NativeUi.createDateField(f);
        } else if (item instanceof Gauge) {
            NativeUi.createGauge((Gauge) item);
        } else if (item instanceof ImageItem) {
            NativeUi.createImageItem((ImageItem) item);
        } else if (item instanceof Spacer) {
            NativeUi.createSpacer((Spacer) item);
        } else if (item instanceof StringItem) {
            NativeUi.createStringItem((StringItem) item);
        } else if (item instanceof TextField) {
            stagedText = ((TextField) item).getString();
            NativeUi.createTextField((TextField) item);
        }
        registerItem(NativeUi.finishItem(item), item);
        stagedSelectedFlags = null;
        stagedText = null;
    }

    /** The control of item is made again (its appearance changed). */
    void recreateItemPeer(Item item) {
        Form owner = LcduiAccess.getItemParent(item);
        if (owner == null) {
            return;
        }
        int k = LcduiAccess.getFormIndexOf(owner, item);
        itemsChanging(owner, item, k, 1);
        itemsChanged(owner, item, k, 1);
    }

    // FormPeer.

    public void itemsChanging(Form f, Item inserted, int index, int removed) {
        NativeUi.formBeginChange(f, inserted, index, removed);
        for (int i = 0; i < removed; i++) {
            Item leaving = f.get(index + i);
            if (focusedItem == leaving) {
                focusedItem = null;
            }
            LcduiAccess.setItemData(leaving, null);
        }
    }

    public void itemsChanged(Form f, Item inserted, int index, int removed) {
        if (inserted != null) {
            createItemPeer(inserted);
        }
        NativeUi.formItemsChanged(f, inserted, index, removed);
    }

    public void setItemStateListener(Form f, ItemStateListener l) {
        NativeUi.formSetItemStateListener(f, l);
    }

    // ItemPeer.

    public void addCommand(Item item, Command c) {
        ensureCommandId(c);
        NativeUi.itemAddCommand(item, c);
    }

    public void removeCommand(Item item, Command c) {
        NativeUi.itemRemoveCommand(item, c);
    }

    public void setDefaultCommand(Item item, Command c) {
        if (c != null) {
            ensureCommandId(c);
        }
        NativeUi.itemSetDefaultCommand(item, c);
    }

    public void setLabel(Item item, String label) {
        NativeUi.itemSetLabel(item, label);
    }

    public void setLayout(Item item, int layout) {
        NativeUi.itemLayoutChanged(item, layout);
    }

    public void setPreferredSize(Item item, int width, int height) {
        NativeUi.itemSizeChanged(item, width, height);
    }

    public void setItemCommandListener(Item item, ItemCommandListener l) {
    }

    // The item kinds.

    public void setFitPolicy(ChoiceGroup g, int policy) {
        NativeUi.choiceSetFitPolicy(g, policy);
    }

    public void elementsChanged(ChoiceGroup g, String text, Image image, int index, int removed) {
        NativeUi.choiceSetElement(g, text, image, index, removed);
    }

    public void setFont(ChoiceGroup g, int index, Font font) {
        NativeUi.choiceSetFont(g, index, font);
    }

    public void setSelectedFlags(ChoiceGroup g, boolean[] flags) {
        NativeUi.choiceSetSelectedFlags(g, flags);
    }

    public void setSelectedIndex(ChoiceGroup g, int index, boolean selected) {
        NativeUi.choiceSetSelectedIndex(g, index, selected);
    }

    /** The date goes out as the field's wall-clock time (see DateField). */
    public void setInputMode(DateField f, int mode, Date date) {
        long t = LcduiAccess.toDateFieldWallClock(f, date);
        NativeUi.dateFieldSetInputMode(f, mode, (int) (t >> 32), (int) t);
    }

    public void setDate(DateField f, Date date) {
        long t = LcduiAccess.toDateFieldWallClock(f, date);
        NativeUi.dateFieldSetDate(f, (int) (t >> 32), (int) t);
    }

    public long readDate(DateField f) {
        return NativeUi.dateFieldGetDate(f);
    }

    public void setMaxValue(Gauge g, int maxValue, int value) {
        NativeUi.gaugeSetMaxValue(g, maxValue, value);
    }

    public void setValue(Gauge g, int value) {
        NativeUi.gaugeSetValue(g, value);
    }

    public void setAltText(ImageItem item, String text) {
        NativeUi.imageItemSetAltText(item, text);
    }

    public void setImage(ImageItem item, Image snapshot) {
        NativeUi.imageItemSetImage(item, snapshot);
    }

    public void setAppearanceMode(ImageItem item) {
        recreateItemPeer(item);
    }

    public void setMinimumSize(Spacer s, int width, int height) {
        NativeUi.spacerSetMinimumSize(s, width, height);
    }

    public void setText(StringItem item, String text) {
        NativeUi.stringItemSetText(item, text);
    }

    public void setFont(StringItem item, Font font) {
        NativeUi.stringItemSetFont(item, font);
    }

    public void setAppearanceMode(StringItem item) {
        recreateItemPeer(item);
    }

    public void textChanged(TextField owner, int offset, int removed, String inserted) {
        NativeUi.textFieldSetText(owner, offset, removed, inserted);
    }

    public void setConstraints(TextField owner, int constraints) {
        NativeUi.textFieldSetConstraints(owner, constraints);
    }

    public void setInitialInputMode(TextField owner, String mode) {
        NativeUi.textFieldSetInputMode(owner, mode);
    }

    public void setMaxSize(TextField owner, int maxSize) {
        NativeUi.textFieldSetMaxSize(owner, maxSize);
    }

    public int readText(TextField owner, char[] into) {
        return NativeUi.textFieldGetChars(owner, into);
    }

    // ListPeer.

    public void setFitPolicy(List l, int policy) {
        NativeUi.listSetFitPolicy(l, policy);
    }

    public void elementsChanged(List l, String text, Image image, int index, int removed) {
        NativeUi.listSetElement(l, text, image, index, removed);
    }

    public void setFont(List l, int index, Font font) {
        NativeUi.listSetFont(l, index, font);
    }

    public void setSelectCommand(List l, Command c) {
        if (c != null) {
            ensureCommandId(c);
        }
        NativeUi.listSetSelectCommand(l, c);
    }

    public void setSelectedFlags(List l, boolean[] flags) {
        NativeUi.listSetSelectedFlags(l, flags);
    }

    public void setSelectedIndex(List l, int index, boolean selected) {
        NativeUi.listSetSelectedIndex(l, index, selected);
    }

    // TextBoxPeer.

    public void textChanged(TextBox owner, int offset, int removed, String inserted) {
        NativeUi.textBoxSetText(owner, offset, removed, inserted);
    }

    public void setConstraints(TextBox owner, int constraints) {
        NativeUi.textBoxSetConstraints(owner, constraints);
    }

    public void setInitialInputMode(TextBox owner, String mode) {
        NativeUi.textBoxSetInputMode(owner, mode);
    }

    public void setMaxSize(TextBox owner, int maxSize) {
        NativeUi.textBoxSetMaxSize(owner, maxSize);
    }

    public int readText(TextBox owner, char[] into) {
        return NativeUi.textBoxGetChars(owner, into);
    }

    // AlertPeer.

    public void setString(Alert a, String text) {
        if (NativeUi.alertSetString(a, text)) {
            LcduiAccess.setAlertContentScrolls(a);
        }
    }

    public void setImage(Alert a, Image displayImage) {
        if (NativeUi.alertSetImage(a, displayImage)) {
            LcduiAccess.setAlertContentScrolls(a);
        }
    }

    public void setIndicator(Alert a, Gauge old, Gauge indicator) {
        NativeUi.alertSetIndicator(a, old, indicator);
    }

    public void indicatorChanged(Alert a, Gauge old, Gauge indicator) {
        if (indicator != null) {
            createItemPeer(indicator);
        }
        if (old != null) {
            LcduiAccess.setItemData(old, null);
        }
        if (NativeUi.alertIndicatorPeer(a, old, indicator)) {
            LcduiAccess.setAlertContentScrolls(a);
        }
    }

    public void setTimeout(Alert a, int timeout) {
    }

    public void setType(Alert a, AlertType t) {
        NativeUi.alertSetType(a, alertTypeCode(t));
    }

    public void dismissed(Alert a, boolean byTimeout) {
        NativeUi.alertDismissed(a, byTimeout);
    }

    // Item and screen queries.

    /** The kind number the item size natives take. */
    static int itemKind(Item item) {
        if (item instanceof ChoiceGroup) {
            return 1;
        } else if (item instanceof DateField) {
            return 3;
        } else if (item instanceof Gauge) {
            return 4;
        } else if (item instanceof ImageItem) {
            return 5;
        } else if (item instanceof Spacer) {
            return 6;
        } else if (item instanceof StringItem) {
            return 7;
        } else if (item instanceof TextField) {
            return 8;
        }
        return 0;
    }

    public int getItemMinimumWidth(Item item) {
        return NativeUi.itemGetMinimumWidth(item, itemKind(item));
    }

    public int getItemMinimumHeight(Item item) {
        return NativeUi.itemGetMinimumHeight(item, itemKind(item));
    }

    public int getItemPreferredWidth(Item item) {
        return NativeUi.itemGetPreferredWidth(item, itemKind(item));
    }

    public int getItemPreferredHeight(Item item) {
        return NativeUi.itemGetPreferredHeight(item, itemKind(item));
    }

    public int spacerClampWidth(Spacer s, int width, int height) {
        return NativeUi.spacerClampWidth(s, width, height);
    }

    public int spacerClampHeight(Spacer s, int width, int height) {
        return NativeUi.spacerClampHeight(s, width, height);
    }

    public int clampTextFieldMaxSize(TextField t, int size) {
        return NativeUi.textFieldClampMaxSize(t, size);
    }

    public int clampTextBoxMaxSize(TextBox t, int size) {
        return NativeUi.textBoxClampMaxSize(t, size);
    }

    public int getTextFieldCaretPosition(TextField t) {
        return NativeUi.textFieldGetCaretPosition(t);
    }

    public int getTextBoxCaretPosition(TextBox t) {
        return NativeUi.textBoxGetCaretPosition(t);
    }

    public boolean textFieldSync(TextField t, char[] chars, int length) {
        return NativeUi.textFieldSync(t, chars, length);
    }

    public boolean textBoxSync(TextBox t, char[] chars, int length) {
        return NativeUi.textBoxSync(t, chars, length);
    }

    public Font getListFont(List l, int index) {
        return fontFromSpec(NativeUi.listGetFont(l, index));
    }

    public Font getChoiceGroupFont(ChoiceGroup g, int index) {
        return fontFromSpec(NativeUi.choiceGetFont(g, index));
    }

    public Font getStringItemFont(StringItem item) {
        return fontFromSpec(NativeUi.stringItemGetFont(item));
    }

    static Font fontFromSpec(int spec) {
        return Font.getFont(spec & 0x60, spec & 7, spec & 0x18);
    }

    public int getAlertDefaultTimeout(Alert a) {
        return NativeUi.alertGetDefaultTimeout(a);
    }

    public boolean playAlertSound(AlertType t) {
        return NativeUi.playAlertSound(alertTypeCode(t));
    }

    /** The sound number of an AlertType: null 0, the five 1 to 5, any other -1. */
    static int alertTypeCode(AlertType t) {
        if (t == null) {
            return 0;
        } else if (t == AlertType.INFO) {
            return 1;
        } else if (t == AlertType.WARNING) {
            return 2;
        } else if (t == AlertType.ERROR) {
            return 3;
        } else if (t == AlertType.ALARM) {
            return 4;
        } else if (t == AlertType.CONFIRMATION) {
            return 5;
        }
        return -1;
    }

    /** Whether the item of the Form has a native control (its peer data is set). */
    public boolean hasNativePeer(Form f, Item item) {
        return LcduiAccess.getItemData(item) != null;
    }

    /** The user moved the focus in the shown Form. */
    public void onItemFocus(Form f, Item item) {
        Object old = focusedItem;
        focusedItem = item;
        LcduiAccess.setFormFocus(f, item);
        NativeUi.itemFocusChanged(f, old instanceof Item ? (Item) old : null, item);
    }

    // Native event handlers.

    public void onShown(int what) {
        Display fg = LcduiAccess.getForegroundDisplay();
        if (fg != null) {
            LcduiAccess.setDisplayObscured(fg, true);
        }
        NativeUi.displayShown(what);
    }

    public void onHidden(int what) {
        NativeUi.displayHidden(what);
        Display fg = LcduiAccess.getForegroundDisplay();
        if (fg != null) {
            LcduiAccess.setDisplayObscured(fg, false);
        }
    }

    public void onCanvasKey(Canvas c, int keyCode, int action) {
        LcduiAccess.canvasKey(c, keyCode, action);
    }

    public void onCanvasPointer(Canvas c, int x, int y, int action) {
        LcduiAccess.canvasPointer(c, x, y, action);
    }

    /** Events of the screens and items, which this bridge does not show: dropped. */
    void onOtherEvent(int op, NativeEventDecoder decoder) {
    }

    // The repaint cycle.

    /** Records a whole-Canvas request (one per Canvas) and posts the runner. */
    public void repaintCanvas(Canvas c) {
        if (repaintRunner.isPending(c)) {
            return;
        }
        synchronized (repaintLock) {
            repaintRequests.addElement(new RepaintRequest(c));
        }
        LcduiAccess.requestCallSerially(display, repaintRunner);
    }

    /** Paints c's pending request on the calling thread. */
    public void serviceRepaints(Canvas c) {
        repaintRunner.serviceCanvas();
    }

    /** Keeps r for after the next paint when one is pending; false when none is. */
    public boolean callSerially(Runnable r) {
        synchronized (repaintLock) {
            if (repaintRequests.size() == 0) {
                return false;
            }
        }
        synchronized (afterPaintLock) {
            afterPaintQueue.addElement(r);
        }
        return true;
    }

    /** The Runnables queued for after a paint, taken as a private snapshot, or null. */
    Runnable[] takeAfterPaint() {
        synchronized (afterPaintLock) {
            int n = afterPaintQueue.size();
            if (n == 0) {
                return null;
            }
            Runnable[] batch = new Runnable[n];
            afterPaintQueue.copyInto(batch);
            afterPaintQueue.removeAllElements();
            return batch;
        }
    }

    /** Runs a snapshot of after-paint Runnables, each under a catch. */
    void runAfterPaint(Runnable[] batch) {
        if (batch == null) {
            return;
        }
        for (int i = 0; i < batch.length; i++) {
            try {
                batch[i].run();
            } catch (Throwable t) {
                UncaughtExceptionListeners.reportUiException(t, this);
            }
        }
    }

    /** The cached screen Graphics for c, reset; a new larger image when c outgrew it. */
    public Graphics getScreenGraphics(Canvas c) {
        int cw = NativeUi.canvasGetWidth(c);
        int ch = NativeUi.canvasGetHeight(c);
        Graphics g = screenGraphics;
        if (g != null && sharedImageWidth >= cw && sharedImageHeight >= ch) {
            LcduiAccess.resetGraphics(g);
            return g;
        }
        g = Image.createImage(Math.max(cw, 1), Math.max(ch, 1)).getGraphics();
        LcduiAccess.setScreenGraphicsBehavior(g, true);
        screenGraphics = g;
        heldBuffer = null;
        sharedImageWidth = cw;
        sharedImageHeight = ch;
        screenImageWidth = cw;
        screenImageHeight = ch;
        return g;
    }

    /** One paint of the whole Canvas and its flush; the caller holds the paint lock. */
    public void paintCanvas(Canvas c) {
        Runnable[] after = takeAfterPaint();
        Graphics g = getScreenGraphics(c);
        int w = c.getWidth();
        int h = c.getHeight();
        catchUpScreen(g);
        heldBuffer = null;
        LcduiAccess.canvasPaint(c, g, 0, 0, w, h);
        NativeUi.flushScreen(c, g);
        runAfterPaint(after);
    }

    /** One paint of a region and its flush; the caller holds the paint lock. */
    public void paintCanvasRegion(Canvas c, int x, int y, int w, int h) {
        Runnable[] after = takeAfterPaint();
        Graphics g = getScreenGraphics(c);
        catchUpScreen(g);
        g.clipRect(x, y, w, h);
        heldBuffer = null;
        LcduiAccess.canvasPaint(c, g, x, y, w, h);
        NativeUi.flushRegion(c, g, x, y, w, h);
        runAfterPaint(after);
    }

    /**
     * Before the screen image is drawn for the window: what it missed while GameCanvas flushes
     * went straight from their buffer is read back from the window, then the frame still
     * waiting for the window goes in, so that the image holds the last flushed picture
     * wherever the drawing leaves it alone and the window takes its copies in order.
     */
    private static void catchUpScreen(Graphics g) {
        NativeUi.gameCanvasCatchUp(g, heldBuffer, false);
        NativeUi.gameCanvasSettle(g);
    }

    /** One queued CustomItem paint, whole or a region; the caller holds the paint lock. */
    void paintCustomItemRequest(RepaintRequest r) {
        CustomItem item = (CustomItem) r.target;
        if (r.isRegion) {
            paintCustomItemRegion(item, r.x, r.y, r.width, r.height, r.contentWidth, r.contentHeight);
        } else {
            paintCustomItem(item, r.contentWidth, r.contentHeight);
        }
    }

    // CustomItem.

    /**
     * Stages item's content sizes for the native item (10 for a size method that throws): its
     * preferred height for the width an item is laid out within, then its preferred width for
     * that height, so an item whose height depends on its width (wrapped text, a grid) gets
     * the height it needs where it will be shown.
     */
    void stageCustomItemSizes(CustomItem item) {
        stagedMinContentWidth = LcduiAccess.customItemMinContentWidth(item);
        stagedMinContentHeight = LcduiAccess.customItemMinContentHeight(item);
        stagedPrefContentHeight = LcduiAccess.customItemPrefContentHeight(item, NativeUi.getItemWidthLimit());
        stagedPrefContentWidth = LcduiAccess.customItemPrefContentWidth(item, stagedPrefContentHeight);
    }

    public int customItemGetGameAction(CustomItem item, int keyCode) {
        return NativeUi.customItemGetGameAction(item, keyCode);
    }

    /** The item's sizes changed: the native item lays itself out again and reports its size. */
    public void invalidateCustomItem(CustomItem item) {
        stageCustomItemSizes(item);
        NativeUi.customItemInvalidate(item);
    }

    /** A whole-item paint at the native item's content size, unless one is queued already. */
    public void repaintCustomItem(CustomItem item) {
        if (repaintRunner.isPending(item)) {
            return;
        }
        synchronized (repaintLock) {
            repaintRequests.addElement(new RepaintRequest(item, NativeUi.customItemGetContentWidth(item),
                NativeUi.customItemGetContentHeight(item)));
        }
        LcduiAccess.requestCallSerially(display, repaintRunner);
    }

    /** A region paint (each request paints). */
    public void repaintCustomItemRegion(CustomItem item, int x, int y, int w, int h) {
        synchronized (repaintLock) {
            repaintRequests.addElement(new RepaintRequest(item, x, y, w, h, NativeUi.customItemGetContentWidth(item),
                NativeUi.customItemGetContentHeight(item)));
        }
        LcduiAccess.requestCallSerially(display, repaintRunner);
    }

    /** Paints the whole item into a new w x h buffer that the native item takes. */
    public void paintCustomItem(CustomItem item, int w, int h) {
        Runnable[] after = takeAfterPaint();
        Graphics g = Image.createImage(Math.max(w, 1), Math.max(h, 1)).getGraphics();
        LcduiAccess.customItemPaint(item, g, w, h);
        NativeUi.customItemSetBuffer(item, g);
        runAfterPaint(after);
    }

    /** Paints a region of the item into a new buffer of the content size; the native item takes the region. */
    public void paintCustomItemRegion(CustomItem item, int x, int y, int w, int h, int contentWidth,
            int contentHeight) {
        Runnable[] after = takeAfterPaint();
        Graphics g = Image.createImage(Math.max(contentWidth, 1), Math.max(contentHeight, 1)).getGraphics();
        g.clipRect(x, y, w, h);
        LcduiAccess.customItemPaint(item, g, contentWidth, contentHeight);
        NativeUi.customItemPaintRegion(item, g, x, y, w, h);
        runAfterPaint(after);
    }

    public void onCustomItemKey(CustomItem item, int keyCode, int action) {
        LcduiAccess.customItemKey(item, keyCode, action);
    }

    public void onCustomItemPointer(CustomItem item, int x, int y, int action) {
        LcduiAccess.customItemPointer(item, x, y, action);
    }

    /**
     * The native item asks the application to traverse: kept, the item is the traversed one;
     * refused, traverseOut follows at once. The native item hears the answer either way.
     */
    public void onCustomItemTraverse(CustomItem item, int dir, int viewportWidth, int viewportHeight, int x, int y,
            int w, int h) {
        int[] rect = {x, y, w, h};
        boolean kept = LcduiAccess.customItemTraverse(item, dir, viewportWidth, viewportHeight, rect);
        if (kept) {
            traversedItem = item;
        } else {
            LcduiAccess.customItemTraverseOut(item);
        }
        NativeUi.customItemTraverseAnswer(item, kept, dir);
    }

    public void onCustomItemTraverseOut(CustomItem item) {
        traversedItem = null;
        LcduiAccess.customItemTraverseOut(item);
    }

    /**
     * Copies what the cached screen image holds and the window does not show yet (a copy held
     * back by the 40 ms rule) to the window. Under the paint lock, so that it copies a picture
     * as a paint or a flush left it, never one half drawn.
     */
    public void flushDisplay() {
        synchronized (paintLock) {
            Graphics g = screenGraphics;
            if (g != null) {
                NativeUi.flushDisplay(g);
            }
        }
    }

    // GameCanvas.

    /**
     * Draws the buffer into the screen image and copies that to the window: only the box drawn
     * on the buffer since its last flush where the screen image holds the rest already, so a
     * frame costs what the game changed. Where the form window runs, the copy goes straight
     * from the buffer, which holds the frame until the game draws again: a flush held back by
     * the 40 ms rule waits there for the UI timer's copy, kept aside only if the game draws
     * first.
     */
    public void flushGameCanvas(GameCanvas c, Image image) {
        Graphics g = getScreenGraphics(c);
        if (g != null && image != null) {
            int w = NativeUi.canvasGetWidth(c);
            int h = NativeUi.canvasGetHeight(c);
            boolean whole = heldBuffer != image || heldWidth != w || heldHeight != h;
            heldBuffer = image;
            heldWidth = w;
            heldHeight = h;
            if (NativeUi.gameCanvasSendBuffer(c, g, image, whole) != 0) {
                return;
            }
            NativeUi.gameCanvasCatchUp(g, image, whole);
            LcduiAccess.drawImageChanges(g, image, whole);
            NativeUi.gameCanvasFlush(c, g);
        }
    }

    public void flushGameCanvasRegion(GameCanvas c, Image image, int x, int y, int w, int h) {
        Graphics g = getScreenGraphics(c);
        if (g != null && image != null) {
            catchUpScreen(g);
            g.drawRegion(image, x, y, w, h, 0, x, y, Graphics.TOP | Graphics.LEFT);
            NativeUi.gameCanvasFlushRegion(c, g, x, y, w, h);
        }
    }

    public void drawGameCanvasBuffer(GameCanvas c, Image image, Graphics g) {
        g.drawImage(image, 0, 0, 0);
    }

    // Dumps.

    public void dumpMaps(PrintStream out) {
        out.println("Displayable/Item Map:");
        dumpMap(out, itemMap);
        dumpMap(out, displayableMap);
        out.println("Command Map:");
        dumpMap(out, commandMap);
    }

    /** The entries of one map in increasing id order. */
    private void dumpMap(PrintStream out, IntHashtable map) {
        int[] keys = map.keys();
        com.zelk.system.Sorter.sort(keys);
        for (int i = 0; i < keys.length; i++) {
            Object o = map.get(keys[i]);
            String text;
            if (o instanceof Command) {
                text = o + ":\"" + ((Command) o).getLabel() + "\"";
            } else if (o instanceof Displayable) {
                text = o + ":\"" + ((Displayable) o).getTitle() + "\"";
            } else {
                text = String.valueOf(o);
            }
            out.println("  " + keys[i] + " -> " + text);
        }
    }

    public void dumpDisplayable(PrintStream out, Object o) {
        if (o == null) {
            out.println("Displayable null");
            return;
        }
        Displayable d = (Displayable) o;
        out.println(d.getClass().getName());
        out.println("  title = " + d.getTitle());
        if (d.getTicker() != null) {
            out.println("  ticker = " + d.getTicker().getString());
        }
        if (d instanceof Canvas) {
            out.println("  fullscreen = " + LcduiAccess.isCanvasFullScreen((Canvas) d));
        } else if (d instanceof Form) {
            out.println("  size = " + ((Form) d).size());
        } else if (d instanceof List) {
            dumpElements(out, (List) d);
        } else if (d instanceof TextBox) {
            out.println("  string = " + ((TextBox) d).getString());
        } else if (d instanceof Alert) {
            out.println("  string = " + ((Alert) d).getString());
            out.println("  timeout = " + ((Alert) d).getTimeout());
        } else {
            out.println("Unknown Displayable " + d);
        }
    }

    /** One line per element of a choice: its selection mark and text. */
    private static void dumpElements(PrintStream out, javax.microedition.lcdui.Choice c) {
        for (int i = 0; i < c.size(); i++) {
            out.println("  item[" + i + "] = [" + (c.isSelected(i) ? "X" : "_") + "] " + c.getString(i));
        }
    }

    public void dumpItem(PrintStream out, Object o) {
        if (o == null) {
            out.println("Item null");
            return;
        }
        Item item = (Item) o;
        out.println(item.getClass().getName());
        out.println("  label = " + item.getLabel());
        if (item instanceof ChoiceGroup) {
            dumpElements(out, (ChoiceGroup) item);
        } else if (item instanceof DateField) {
            out.println("  date = " + ((DateField) item).getDate());
        } else if (item instanceof Gauge) {
            out.println("  value = " + ((Gauge) item).getValue());
            out.println("  maxValue = " + ((Gauge) item).getMaxValue());
        } else if (item instanceof ImageItem) {
            out.println("  appearance = " + ((ImageItem) item).getAppearanceMode());
        } else if (item instanceof StringItem) {
            out.println("  appearance = " + ((StringItem) item).getAppearanceMode());
            out.println("  string = " + ((StringItem) item).getText());
        } else if (item instanceof TextField) {
            out.println("  string = " + ((TextField) item).getString());
        } else if (!(item instanceof Spacer)) {
            out.println("Unknown Item " + item);
        }
    }
}
