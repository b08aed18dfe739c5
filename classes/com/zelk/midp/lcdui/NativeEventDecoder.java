/*
 * One native UI event on its way to the application: queued on the Display's serial calls,
 * it reads the opcode and its fields, looks the ids up in the bridge's maps and makes the
 * callback. An id that no longer names an object of the expected class (the screen changed
 * after the event was posted) drops the event.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.LcduiAccess;

public final class NativeEventDecoder implements Runnable {
    public static final int UI_EVENT_COMMAND = 1;
    public static final int UI_EVENT_PAINT = 18;
    public static final int UI_EVENT_PAINT_REGION = 19;
    public static final int UI_EVENT_KEY = 20;
    public static final int UI_EVENT_POINTER = 21;
    public static final int UI_EVENT_SHOWN = 22;
    public static final int UI_EVENT_HIDDEN = 23;
    public static final int UI_EVENT_SIZE_CHANGED = 24;
    public static final int UI_EVENT_DUMP_MAPS = 34;
    public static final int UI_EVENT_DUMP_DISPLAYABLE = 36;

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
            case UI_EVENT_DUMP_MAPS:
                bridge.dumpMaps(System.out);
                break;
            case UI_EVENT_DUMP_DISPLAYABLE:
                bridge.dumpDisplayable(System.out, bridge.lookupDisplayable(nextInt()));
                break;
            default:
                // Item and screen events reach the screens' handlers; the rest is ignored.
                bridge.onOtherEvent(op, this);
                break;
        }
    }
}
