/*
 * Key and pointer actions of the native UI delivered to the application's Canvas or
 * CustomItem: action 0 pressed, 1 repeated (a key) or dragged (the pointer), 2 released, any
 * other nothing. What the application throws is reported, never passed on to the event thread.
 */
package javax.microedition.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;

final class UserInput {
    static final int PRESSED = 0;
    static final int REPEATED = 1;
    static final int DRAGGED = 1;
    static final int RELEASED = 2;

    /** No instances. */
    private UserInput() {
    }

    /** One key action to the Canvas c or, when c is null, to the CustomItem item. */
    static void key(Canvas c, CustomItem item, int action, int keyCode) {
        try {
            switch (action) {
                case PRESSED:
                    if (c != null) {
                        c.keyPressed(keyCode);
                    } else {
                        item.keyPressed(keyCode);
                    }
                    break;
                case REPEATED:
                    if (c != null) {
                        c.keyRepeated(keyCode);
                    } else {
                        item.keyRepeated(keyCode);
                    }
                    break;
                case RELEASED:
                    if (c != null) {
                        c.keyReleased(keyCode);
                    } else {
                        item.keyReleased(keyCode);
                    }
                    break;
                default:
                    break;
            }
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, c != null ? (Object) c : item);
        }
    }

    /** One pointer action to the Canvas c or, when c is null, to the CustomItem item. */
    static void pointer(Canvas c, CustomItem item, int action, int x, int y) {
        try {
            switch (action) {
                case PRESSED:
                    if (c != null) {
                        c.pointerPressed(x, y);
                    } else {
                        item.pointerPressed(x, y);
                    }
                    break;
                case DRAGGED:
                    if (c != null) {
                        c.pointerDragged(x, y);
                    } else {
                        item.pointerDragged(x, y);
                    }
                    break;
                case RELEASED:
                    if (c != null) {
                        c.pointerReleased(x, y);
                    } else {
                        item.pointerReleased(x, y);
                    }
                    break;
                default:
                    break;
            }
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, c != null ? (Object) c : item);
        }
    }
}
