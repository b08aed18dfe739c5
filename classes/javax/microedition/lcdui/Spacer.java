/*
 * An empty area of a minimum size, clamped to the form window; it takes no label and no
 * commands. The native control reads minWidth and minHeight in place.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.ItemPeer;
import com.zelk.midp.lcdui.SpacerPeer;

public class Spacer extends Item {
    int minWidth;
    int minHeight;

    public Spacer(int minWidth, int minHeight) {
        if (minWidth < 0 || minHeight < 0) {
            throw new IllegalArgumentException();
        }
        this.minWidth = minWidth;
        this.minHeight = minHeight;
        setMinimumSizeImpl(minWidth, minHeight);
    }

    public void setMinimumSize(int minWidth, int minHeight) {
        if (minWidth < 0 || minHeight < 0) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            setMinimumSizeImpl(minWidth, minHeight);
        }
    }

    /** Clamps to the form window and stores; the peer hears of a change only. */
    void setMinimumSizeImpl(int width, int height) {
        int w = Display.getBridge().spacerClampWidth(this, width, height);
        int h = Display.getBridge().spacerClampHeight(this, width, height);
        if (w == minWidth && h == minHeight) {
            return;
        }
        minWidth = w;
        minHeight = h;
        SpacerPeer p = getSpacerListener();
        if (p != null) {
            p.setMinimumSize(this, w, h);
        }
    }

    public void setLabel(String label) {
        throw new IllegalStateException();
    }

    public void addCommand(Command cmd) {
        throw new IllegalStateException();
    }

    public void setDefaultCommand(Command cmd) {
        throw new IllegalStateException();
    }

    SpacerPeer getSpacerListener() {
        Form f = parent;
        return f == null ? null : f.getSpacerListener();
    }

    ItemPeer getItemListener() {
        return getSpacerListener();
    }
}
