/*
 * A label and an image with an alternative text. The peer shows an immutable snapshot of
 * the image, read in place with the appearance shown.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.ImageItemPeer;
import com.zelk.midp.lcdui.ItemPeer;

public class ImageItem extends Item {
    public static final int LAYOUT_DEFAULT = 0;
    public static final int LAYOUT_LEFT = 1;
    public static final int LAYOUT_RIGHT = 2;
    public static final int LAYOUT_CENTER = 3;
    public static final int LAYOUT_NEWLINE_BEFORE = 0x100;
    public static final int LAYOUT_NEWLINE_AFTER = 0x200;

    Image image;
    Image imageSnapshot;
    String altText;
    int appearanceMode;
    int effectiveAppearance;

    public ImageItem(String label, Image img, int layout, String altText) {
        this(label, img, layout, altText, PLAIN);
    }

    public ImageItem(String label, Image image, int layout, String altText, int appearanceMode) {
        super(label);
        if ((layout & LAYOUT_MASK) != layout) {
            throw new IllegalArgumentException();
        }
        if (appearanceMode < PLAIN || appearanceMode > BUTTON) {
            throw new IllegalArgumentException();
        }
        this.image = image;
        imageSnapshot = ChoiceModel.snapshot(image);
        this.layout = layout;
        this.altText = altText;
        this.appearanceMode = appearanceMode;
        effectiveAppearance = effectiveAppearanceMode(appearanceMode);
    }

    public void setAltText(String text) {
        synchronized (Display.lcduiLock) {
            altText = text;
            ImageItemPeer p = getImageItemListener();
            if (p != null) {
                p.setAltText(this, text);
            }
        }
    }

    public String getAltText() {
        return altText;
    }

    public void setImage(Image img) {
        synchronized (Display.lcduiLock) {
            setImageImpl(img);
        }
    }

    /** Stores img and its snapshot unless the snapshot is the one shown already. */
    void setImageImpl(Image img) {
        Image snap = ChoiceModel.snapshot(img);
        if (snap == imageSnapshot) {
            return;
        }
        image = img;
        imageSnapshot = snap;
        ImageItemPeer p = getImageItemListener();
        if (p != null) {
            p.setImage(this, snap);
        }
    }

    public Image getImage() {
        return image;
    }

    public int getAppearanceMode() {
        return appearanceMode;
    }

    ImageItemPeer getImageItemListener() {
        Form f = parent;
        return f == null ? null : f.getImageItemListener();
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
        ImageItemPeer p = getImageItemListener();
        if (p != null) {
            p.setAppearanceMode(this);
        }
    }

    ItemPeer getItemListener() {
        return getImageItemListener();
    }
}
