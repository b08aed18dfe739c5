/*
 * The Choice operations a List and a ChoiceGroup share: each takes the LCDUI lock, runs on the
 * owner's choice model and, while the owner is shown, tells its peer through the owner's
 * hooks (a List's own peer, a ChoiceGroup's through its Form).
 */
package javax.microedition.lcdui;

abstract class ChoiceEditor {
    private final ChoiceModel model;

    /** The editor of an owner over model. */
    ChoiceEditor(ChoiceModel model) {
        this.model = model;
    }

    /** The owner's model. */
    private ChoiceModel model() {
        return model;
    }

    /** Tells the peer: elements from index replaced (removed of them) by one, or none for null text. */
    abstract void elementsChanged(String text, Image image, int index, int removed);

    abstract void fitPolicyChanged(int policy);

    abstract void fontChanged(int index, Font font);

    abstract void flagsChanged(boolean[] flags);

    abstract void indexChanged(int index, boolean selected);

    /** The native UI's font for an element without a font of its own. */
    abstract Font defaultFont(int index);

    final int append(String text, Image image) {
        synchronized (Display.lcduiLock) {
            int i = model().append(text, image);
            elementsChanged(text, image, i, 0);
            return i;
        }
    }

    final void insert(int index, String text, Image image) {
        synchronized (Display.lcduiLock) {
            model().insert(index, text, image);
            elementsChanged(text, image, index, 0);
        }
    }

    final void set(int index, String text, Image image) {
        synchronized (Display.lcduiLock) {
            model().set(index, text, image);
            elementsChanged(text, image, index, 1);
        }
    }

    final void delete(int index) {
        synchronized (Display.lcduiLock) {
            model().delete(index);
            elementsChanged(null, null, index, 1);
        }
    }

    final void deleteAll() {
        synchronized (Display.lcduiLock) {
            int n = model().size();
            model().deleteAll();
            elementsChanged(null, null, 0, n);
        }
    }

    final void setFitPolicy(int policy) {
        synchronized (Display.lcduiLock) {
            model().setFitPolicy(policy);
            fitPolicyChanged(policy);
        }
    }

    final int getFitPolicy() {
        synchronized (Display.lcduiLock) {
            return model().getFitPolicy();
        }
    }

    final void setFont(int index, Font font) {
        synchronized (Display.lcduiLock) {
            model().setFont(index, font);
            fontChanged(index, font);
        }
    }

    final Font getFont(int index) {
        synchronized (Display.lcduiLock) {
            Font f = model().getFont(index);
            return f != null ? f : defaultFont(index);
        }
    }

    final String getString(int index) {
        synchronized (Display.lcduiLock) {
            return model().getString(index);
        }
    }

    final Image getImage(int index) {
        synchronized (Display.lcduiLock) {
            return model().getImage(index);
        }
    }

    final int getSelectedFlags(boolean[] flags) {
        synchronized (Display.lcduiLock) {
            return model().getSelectedFlags(flags);
        }
    }

    final int getSelectedIndex() {
        synchronized (Display.lcduiLock) {
            return model().getSelectedIndex();
        }
    }

    final boolean isSelected(int index) {
        synchronized (Display.lcduiLock) {
            return model().isSelected(index);
        }
    }

    final void setSelectedFlags(boolean[] flags) {
        synchronized (Display.lcduiLock) {
            model().setSelectedFlags(flags);
            flagsChanged(flags);
        }
    }

    final void setSelectedIndex(int index, boolean selected) {
        synchronized (Display.lcduiLock) {
            model().setSelectedIndex(index, selected);
            indexChanged(index, selected);
        }
    }

    final int size() {
        synchronized (Display.lcduiLock) {
            return model().size();
        }
    }

    /** The user's selection of flags[start .. start+count); false when the range is stale. The lock is held. */
    final boolean setSelectedFlagsInternal(boolean[] flags, int start, int count) {
        if (!model().fitsFlags(flags, start, count)) {
            return false;
        }
        model().setSelectedFlagsImpl(flags, start, count);
        return true;
    }

    /** The user's selection of one element; false when the index is stale. The lock is held. */
    final boolean setSelectedIndexInternal(int index, boolean selected) {
        if (!model().isElement(index)) {
            return false;
        }
        model().setSelectedIndexImpl(index, selected);
        return true;
    }
}
