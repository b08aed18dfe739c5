/*
 * A label and a text in a font. The appearance mode asked for is stored; the one shown
 * follows whether the item has commands, and the native control reads it in place.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.ItemPeer;
import com.zelk.midp.lcdui.StringItemPeer;

public class StringItem extends Item {
    /** The layout bits a locked preferred size overrides. */
    static final int SIZE_LAYOUT_BITS = LAYOUT_VEXPAND | LAYOUT_EXPAND | LAYOUT_SHRINK;

    String text;
    int appearanceMode;
    int effectiveAppearance;
    Font font;

    public StringItem(String label, String text) {
        this(label, text, PLAIN);
    }

    public StringItem(String label, String text, int appearanceMode) {
        super(label);
        if (appearanceMode < PLAIN || appearanceMode > BUTTON) {
            throw new IllegalArgumentException();
        }
        this.text = text;
        this.appearanceMode = appearanceMode;
        effectiveAppearance = effectiveAppearanceMode(appearanceMode);
    }

    public void setText(String text) {
        synchronized (Display.lcduiLock) {
            this.text = text;
            StringItemPeer p = getStringItemListener();
            if (p != null) {
                p.setText(this, text);
            }
        }
    }

    public String getText() {
        return text;
    }

    public int getAppearanceMode() {
        return appearanceMode;
    }

    public Font getFont() {
        synchronized (Display.lcduiLock) {
            return font != null ? font : Display.getBridge().getStringItemFont(this);
        }
    }

    public void setFont(Font font) {
        synchronized (Display.lcduiLock) {
            this.font = font;
            StringItemPeer p = getStringItemListener();
            if (p != null) {
                p.setFont(this, font);
            }
        }
    }

    StringItemPeer getStringItemListener() {
        Form f = parent;
        return f == null ? null : f.getStringItemListener();
    }

    /** A locked preferred size takes away the expand and shrink directives. */
    int getCurrentLayout() {
        int l = super.getCurrentLayout();
        if (preferredWidthValue != -1 || preferredHeightValue != -1) {
            l &= ~SIZE_LAYOUT_BITS;
        }
        return l;
    }

    void setPreferredSizeImpl(int width, int height) {
        int before = getCurrentLayout();
        super.setPreferredSizeImpl(width, height);
        int after = getCurrentLayout();
        ItemPeer p = getItemListener();
        if (after != before && p != null) {
            p.setLayout(this, after);
        }
    }

    public void addCommand(Command cmd) {
        synchronized (Display.lcduiLock) {
            super.addCommand(cmd);
            updateAppearance();
        }
    }

    public void removeCommand(Command cmd) {
        synchronized (Display.lcduiLock) {
            super.removeCommand(cmd);
            updateAppearance();
        }
    }

    /** Recomputes the shown mode; the peer rebuilds the control when it changed. */
    private void updateAppearance() {
        int mode = effectiveAppearanceMode(appearanceMode);
        if (mode == effectiveAppearance) {
            return;
        }
        effectiveAppearance = mode;
        StringItemPeer p = getStringItemListener();
        if (p != null) {
            p.setAppearanceMode(this);
        }
    }

    ItemPeer getItemListener() {
        return getStringItemListener();
    }
}
