/*
 * One native UI event on its way to the application: queued on the Display's serial calls,
 * it reads the opcode and its fields, looks the ids up in the bridge's maps and makes the
 * callback. An id that no longer names an object of the expected class (the screen changed
 * after the event was posted) drops the event. The opcodes (UiEventCodes) are generated from
 * the table the native posters use too (src/nativeui/ui_events.tbl).
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CustomItem;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;

public final class NativeEventDecoder implements Runnable, UiEventCodes {
    final NativeUiBridge bridge;
    final Object[] args;
    int position;

    public NativeEventDecoder(NativeUiBridge bridge, Object[] args) {
        this.bridge = bridge;
        this.args = args;
    }

    /** Queues the decoder on the serial calls of the bridge's Display. */
    public void post() {
        LcduiAccess.requestCallSerially(bridge.display, this);
    }

    int nextInt() {
        return ((int[]) args[position++])[0];
    }

    boolean nextBoolean() {
        return nextInt() != 0;
    }

    String nextString() {
        return (String) args[position++];
    }

    boolean[] nextBooleanArray() {
        int[] a = (int[]) args[position++];
        boolean[] b = new boolean[a.length];
        for (int i = 0; i < a.length; i++) {
            b[i] = a[i] != 0;
        }
        return b;
    }

    public void run() {
        int op = nextInt();
        switch (op) {
            case UI_EVENT_COMMAND: {
                Object d = bridge.lookupDisplayable(nextInt());
                Object c = bridge.lookupCommand(nextInt());
                if (d instanceof Displayable && c instanceof Command) {
                    LcduiAccess.fireCommandAction((Displayable) d, (Command) c);
                }
                break;
            }
            case UI_EVENT_ITEM_COMMAND: {
                Object item = bridge.lookupItem(nextInt());
                Object c = bridge.lookupCommand(nextInt());
                if (item instanceof Item && c instanceof Command) {
                    LcduiAccess.fireItemCommandAction((Item) item, (Command) c);
                }
                break;
            }
            case UI_EVENT_ALERT_SCROLLS: {
                Object a = bridge.lookupDisplayable(nextInt());
                if (a instanceof Alert) {
                    LcduiAccess.setAlertContentScrolls((Alert) a);
                }
                break;
            }
            case UI_EVENT_ITEM_FOCUS: {
                Object f = bridge.lookupDisplayable(nextInt());
                Object item = bridge.lookupItem(nextInt());
                if (f instanceof Form && (item == null || item instanceof Item)) {
                    bridge.onItemFocus((Form) f, (Item) item);
                }
                break;
            }
            case UI_EVENT_TEXTBOX_CHANGED: {
                Object t = bridge.lookupDisplayable(nextInt());
                String text = nextString();
                if (t instanceof TextBox) {
                    LcduiAccess.setTextBoxTextInternal((TextBox) t, text);
                }
                break;
            }
            case UI_EVENT_LIST_FLAGS: {
                Object l = bridge.lookupDisplayable(nextInt());
                boolean[] flags = nextBooleanArray();
                int start = nextInt();
                int count = nextInt();
                if (l instanceof List) {
                    LcduiAccess.setListSelectedFlagsInternal((List) l, flags, start, count);
                }
                break;
            }
            case UI_EVENT_LIST_SELECT: {
                Object l = bridge.lookupDisplayable(nextInt());
                int index = nextInt();
                boolean selected = nextBoolean();
                if (l instanceof List) {
                    LcduiAccess.setListSelectedIndexInternal((List) l, index, selected);
                }
                break;
            }
            case UI_EVENT_LIST_FOCUS: {
                Object l = bridge.lookupDisplayable(nextInt());
                int index = nextInt();
                if (l instanceof List) {
                    LcduiAccess.fireListFocusChanged((List) l, index);
                }
                break;
            }
            case UI_EVENT_TEXTFIELD_CHANGED: {
                Object t = bridge.lookupItem(nextInt());
                String text = nextString();
                if (t instanceof TextField) {
                    LcduiAccess.setTextFieldTextInternal((TextField) t, text);
                }
                break;
            }
            case UI_EVENT_DATE_CHANGED: {
                Object f = bridge.lookupItem(nextInt());
                long high = nextInt();
                long low = nextInt() & 0xFFFFFFFFL;
                if (f instanceof DateField) {
                    LcduiAccess.setDateFieldNativeMillis((DateField) f, (high << 32) | low);
                }
                break;
            }
            case UI_EVENT_GAUGE_CHANGED: {
                Object g = bridge.lookupItem(nextInt());
                int value = nextInt();
                if (g instanceof Gauge) {
                    LcduiAccess.setGaugeValueInternal((Gauge) g, value);
                }
                break;
            }
            case UI_EVENT_CHOICE_FLAGS: {
                Object g = bridge.lookupItem(nextInt());
                boolean[] flags = nextBooleanArray();
                int start = nextInt();
                int count = nextInt();
                if (g instanceof ChoiceGroup) {
                    LcduiAccess.setChoiceSelectedFlagsInternal((ChoiceGroup) g, flags, start, count);
                }
                break;
            }
            case UI_EVENT_CHOICE_SELECT: {
                Object g = bridge.lookupItem(nextInt());
                int index = nextInt();
                boolean selected = nextBoolean();
                if (g instanceof ChoiceGroup) {
                    LcduiAccess.setChoiceSelectedIndexInternal((ChoiceGroup) g, index, selected);
                }
                break;
            }
            case UI_EVENT_PAINT: {
                Object d = bridge.lookupDisplayable(nextInt());
                if (d instanceof Canvas) {
                    synchronized (bridge.paintLock) {
                        bridge.paintCanvas((Canvas) d);
                    }
                }
                break;
            }
            case UI_EVENT_PAINT_REGION: {
                Object d = bridge.lookupDisplayable(nextInt());
                int x = nextInt();
                int y = nextInt();
                int w = nextInt();
                int h = nextInt();
                if (d instanceof Canvas) {
                    synchronized (bridge.paintLock) {
                        bridge.paintCanvasRegion((Canvas) d, x, y, w, h);
                    }
                }
                break;
            }
            case UI_EVENT_KEY: {
                Object d = bridge.lookupDisplayable(nextInt());
                int key = nextInt();
                int action = nextInt();
                if (d instanceof Canvas) {
                    bridge.onCanvasKey((Canvas) d, key, action);
                }
                break;
            }
            case UI_EVENT_POINTER: {
                Object d = bridge.lookupDisplayable(nextInt());
                int x = nextInt();
                int y = nextInt();
                int action = nextInt();
                if (d instanceof Canvas) {
                    bridge.onCanvasPointer((Canvas) d, x, y, action);
                }
                break;
            }
            case UI_EVENT_SHOWN:
                bridge.onShown(nextInt());
                break;
            case UI_EVENT_HIDDEN:
                bridge.onHidden(nextInt());
                break;
            case UI_EVENT_SIZE_CHANGED: {
                Object d = bridge.lookupDisplayable(nextInt());
                int w = nextInt();
                int h = nextInt();
                if (d instanceof Displayable) {
                    LcduiAccess.fireSizeChanged((Displayable) d, w, h);
                }
                break;
            }
            case UI_EVENT_CUSTOM_RESIZE: {
                Object item = bridge.lookupItem(nextInt());
                int w = nextInt();
                int h = nextInt();
                if (item instanceof CustomItem) {
                    bridge.paintCustomItem((CustomItem) item, w, h);
                }
                break;
            }
            case UI_EVENT_CUSTOM_PAINT: {
                Object item = bridge.lookupItem(nextInt());
                int x = nextInt();
                int y = nextInt();
                int w = nextInt();
                int h = nextInt();
                int cw = nextInt();
                int ch = nextInt();
                if (item instanceof CustomItem) {
                    bridge.paintCustomItemRegion((CustomItem) item, x, y, w, h, cw, ch);
                }
                break;
            }
            case UI_EVENT_CUSTOM_KEY: {
                Object item = bridge.lookupItem(nextInt());
                int key = nextInt();
                int action = nextInt();
                if (item instanceof CustomItem) {
                    bridge.onCustomItemKey((CustomItem) item, key, action);
                }
                break;
            }
            case UI_EVENT_CUSTOM_POINTER: {
                Object item = bridge.lookupItem(nextInt());
                int x = nextInt();
                int y = nextInt();
                int action = nextInt();
                if (item instanceof CustomItem) {
                    bridge.onCustomItemPointer((CustomItem) item, x, y, action);
                }
                break;
            }
            case UI_EVENT_CUSTOM_HIDE: {
                Object item = bridge.lookupItem(nextInt());
                if (item instanceof CustomItem) {
                    LcduiAccess.customItemHideNotify((CustomItem) item);
                }
                break;
            }
            case UI_EVENT_CUSTOM_SHOW: {
                Object item = bridge.lookupItem(nextInt());
                if (item instanceof CustomItem) {
                    LcduiAccess.customItemShowNotify((CustomItem) item);
                }
                break;
            }
            case UI_EVENT_CUSTOM_SIZE_CHANGED: {
                Object item = bridge.lookupItem(nextInt());
                int w = nextInt();
                int h = nextInt();
                if (item instanceof CustomItem) {
                    LcduiAccess.customItemSizeChanged((CustomItem) item, w, h);
                }
                break;
            }
            case UI_EVENT_CUSTOM_TRAVERSE: {
                Object item = bridge.lookupItem(nextInt());
                int dir = nextInt();
                int vw = nextInt();
                int vh = nextInt();
                int x = nextInt();
                int y = nextInt();
                int w = nextInt();
                int h = nextInt();
                if (item instanceof CustomItem) {
                    bridge.onCustomItemTraverse((CustomItem) item, dir, vw, vh, x, y, w, h);
                }
                break;
            }
            case UI_EVENT_CUSTOM_TRAVERSE_OUT: {
                Object item = bridge.lookupItem(nextInt());
                if (item instanceof CustomItem) {
                    bridge.onCustomItemTraverseOut((CustomItem) item);
                }
                break;
            }
            case UI_EVENT_DUMP_MAPS:
                bridge.dumpMaps(System.out);
                break;
            case UI_EVENT_DUMP_DISPLAYABLE:
                bridge.dumpDisplayable(System.out, bridge.lookupDisplayable(nextInt()));
                break;
            case UI_EVENT_DUMP_ITEM:
                bridge.dumpItem(System.out, bridge.lookupItem(nextInt()));
                break;
            default:
                // Item and screen events reach the screens' handlers; the rest is ignored.
                bridge.onOtherEvent(op, this);
                break;
        }
    }
}
