/*
 * The elements and selection that a List or ChoiceGroup keeps: texts, images with their
 * immutable snapshots, per-element fonts, and the fit policy; the selection lives in the two
 * subclasses. It takes no lock and knows no peer: its owner holds the LCDUI lock around every
 * call and tells the peer afterwards. The native lists read choiceType, strings and
 * imageSnapshots in place.
 */
package javax.microedition.lcdui;

import com.zelk.system.ObjectList;

abstract class ChoiceModel implements Choice {
    final int choiceType;
    int fitPolicy;
    final ObjectList strings;
    final ObjectList images;
    final ObjectList imageSnapshots;
    Font[] fonts;

    /** An empty model of the owner's type. */
    ChoiceModel(int choiceType) {
        this.choiceType = choiceType;
        strings = new ObjectList(10, 0);
        images = new ObjectList(10, 0);
        imageSnapshots = new ObjectList(10, 0);
    }

    /** The immutable image the native list shows for image, or null. */
    static Image snapshot(Image image) {
        return image == null ? null : Image.createImage(image);
    }

    /** Appends the constructor's arrays; a null string element fails after those before it. */
    void appendAll(String[] stringElements, Image[] imageElements) {
        if (stringElements == null) {
            return;
        }
        if (imageElements != null && imageElements.length != stringElements.length) {
            throw new IllegalArgumentException();
        }
        for (int i = 0; i < stringElements.length; i++) {
            append(stringElements[i], imageElements == null ? null : imageElements[i]);
        }
    }

    public int append(String text, Image image) {
        if (text == null) {
            throw new NullPointerException();
        }
        Image snap = snapshot(image);
        strings.addElement(text);
        images.addElement(image);
        imageSnapshots.addElement(snap);
        return strings.size() - 1;
    }

    public void insert(int index, String text, Image image) {
        if (text == null) {
            throw new NullPointerException();
        }
        if (index < 0 || index > strings.size()) {
            throw new ArrayIndexOutOfBoundsException();
        }
        Image snap = snapshot(image);
        strings.insertElementAt(text, index);
        images.insertElementAt(image, index);
        imageSnapshots.insertElementAt(snap, index);
        if (fonts != null && index < fonts.length) {
            Font[] moved = new Font[Math.max(fonts.length + 1, strings.size())];
            System.arraycopy(fonts, 0, moved, 0, index);
            System.arraycopy(fonts, index, moved, index + 1, fonts.length - index);
            fonts = moved;
        }
        insertSelection(index);
    }

    public void set(int index, String text, Image image) {
        if (text == null) {
            throw new NullPointerException();
        }
        checkElement(index);
        Image snap = snapshot(image);
        strings.setElementAt(text, index);
        images.setElementAt(image, index);
        imageSnapshots.setElementAt(snap, index);
    }

    public void delete(int index) {
        checkElement(index);
        strings.removeElementAt(index);
        images.removeElementAt(index);
        imageSnapshots.removeElementAt(index);
        if (fonts != null && index < fonts.length) {
            System.arraycopy(fonts, index + 1, fonts, index, fonts.length - index - 1);
            fonts[fonts.length - 1] = null;
        }
        deleteSelection(index);
    }

    public void deleteAll() {
        strings.removeAllElements();
        images.removeAllElements();
        imageSnapshots.removeAllElements();
        fonts = null;
        clearSelection();
    }

    public int size() {
        return strings.size();
    }

    public String getString(int index) {
        checkElement(index);
        return (String) strings.elementAt(index);
    }

    public Image getImage(int index) {
        checkElement(index);
        return (Image) images.elementAt(index);
    }

    public void setFitPolicy(int policy) {
        if (policy < TEXT_WRAP_DEFAULT || policy > TEXT_WRAP_OFF) {
            throw new IllegalArgumentException();
        }
        fitPolicy = policy;
    }

    public int getFitPolicy() {
        return fitPolicy;
    }

    public void setFont(int index, Font font) {
        checkIndex(index);
        if (font == null && (fonts == null || index >= fonts.length)) {
            return;
        }
        int n = strings.size();
        if (fonts == null) {
            fonts = new Font[n];
        } else if (index >= fonts.length) {
            Font[] grown = new Font[n];
            System.arraycopy(fonts, 0, grown, 0, fonts.length);
            fonts = grown;
        }
        fonts[index] = font;
    }

    /** The element's font, or null when none was set. */
    public Font getFont(int index) {
        checkIndex(index);
        return fonts != null && index < fonts.length ? fonts[index] : null;
    }

    public int getSelectedFlags(boolean[] flags) {
        checkFlags(flags);
        return getSelectedFlagsImpl(flags);
    }

    public void setSelectedFlags(boolean[] flags) {
        checkFlags(flags);
        setSelectedFlagsImpl(flags, 0, strings.size());
    }

    public boolean isSelected(int index) {
        checkIndex(index);
        return isSelectedImpl(index);
    }

    public void setSelectedIndex(int index, boolean selected) {
        checkIndex(index);
        setSelectedIndexImpl(index, selected);
    }

    /** ArrayIndexOutOfBoundsException outside 0 to size-1. */
    final void checkElement(int index) {
        if (index < 0 || index >= strings.size()) {
            throw new ArrayIndexOutOfBoundsException();
        }
    }

    /** IndexOutOfBoundsException outside 0 to size-1. */
    final void checkIndex(int index) {
        if (index < 0 || index >= strings.size()) {
            throw new IndexOutOfBoundsException();
        }
    }

    /** Whether index names an element now (native events may name deleted ones). */
    final boolean isElement(int index) {
        return index >= 0 && index < strings.size();
    }

    /** Whether flags[start .. start+count) is a whole range of elements that exist now. */
    final boolean fitsFlags(boolean[] flags, int start, int count) {
        return flags != null && start >= 0 && count >= 0 && count <= flags.length - start
            && count <= strings.size() - start;
    }

    private void checkFlags(boolean[] flags) {
        if (flags == null) {
            throw new NullPointerException();
        }
        if (flags.length < strings.size()) {
            throw new IllegalArgumentException();
        }
    }

    /**
     * The selected element of a single choice, -1 for a multiple one. Declared here, not only
     * inherited from Choice: calls through a ChoiceModel reference must find it in this
     * class's own dispatch table.
     */
    public abstract int getSelectedIndex();

    /** The selection after an element was inserted at index. */
    abstract void insertSelection(int index);

    /** The selection after the element at index was deleted. */
    abstract void deleteSelection(int index);

    /** The selection after every element was deleted. */
    abstract void clearSelection();

    abstract int getSelectedFlagsImpl(boolean[] flags);

    abstract boolean isSelectedImpl(int index);

    abstract void setSelectedFlagsImpl(boolean[] flags, int start, int count);

    abstract void setSelectedIndexImpl(int index, boolean selected);
}
