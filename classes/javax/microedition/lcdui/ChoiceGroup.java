/*
 * The choice inside a Form: an Item over a choice model. It accepts POPUP instead of
 * IMPLICIT, reaches its peer through its Form, and reports the user's selection changes to
 * the Form's ItemStateListener.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.ChoiceGroupPeer;
import com.zelk.midp.lcdui.ItemPeer;

public class ChoiceGroup extends Item implements Choice {
    ChoiceModel model;

    public ChoiceGroup(String label, int choiceType) {
        super(label);
        initChoiceGroup(choiceType, false, null, null);
    }

    public ChoiceGroup(String label, int choiceType, String[] stringElements, Image[] imageElements) {
        super(label);
        initChoiceGroup(choiceType, true, stringElements, imageElements);
    }

    /** The body of both constructors. */
    private void initChoiceGroup(int choiceType, boolean withArrays, String[] strings, Image[] images) {
        if (choiceType != EXCLUSIVE && choiceType != MULTIPLE && choiceType != POPUP) {
            throw new IllegalArgumentException();
        }
        if (withArrays && strings == null) {
            throw new NullPointerException();
        }
        model = choiceType == MULTIPLE ? (ChoiceModel) new MultipleChoiceModel(choiceType) : new SingleChoiceModel(choiceType);
        model.appendAll(strings, images);
    }

    public int append(String stringPart, Image imagePart) {
        synchronized (Display.lcduiLock) {
            int i = model.append(stringPart, imagePart);
            ChoiceGroupPeer p = getChoiceGroupListener();
            if (p != null) {
                p.elementsChanged(this, stringPart, imagePart, i, 0);
            }
            return i;
        }
    }

    public void insert(int elementNum, String stringPart, Image imagePart) {
        synchronized (Display.lcduiLock) {
            model.insert(elementNum, stringPart, imagePart);
            ChoiceGroupPeer p = getChoiceGroupListener();
            if (p != null) {
                p.elementsChanged(this, stringPart, imagePart, elementNum, 0);
            }
        }
    }

    public void set(int elementNum, String stringPart, Image imagePart) {
        synchronized (Display.lcduiLock) {
            model.set(elementNum, stringPart, imagePart);
            ChoiceGroupPeer p = getChoiceGroupListener();
            if (p != null) {
                p.elementsChanged(this, stringPart, imagePart, elementNum, 1);
            }
        }
    }

    public void delete(int elementNum) {
        synchronized (Display.lcduiLock) {
            model.delete(elementNum);
            ChoiceGroupPeer p = getChoiceGroupListener();
            if (p != null) {
                p.elementsChanged(this, null, null, elementNum, 1);
            }
        }
    }

    public void deleteAll() {
        synchronized (Display.lcduiLock) {
            int n = model.size();
            model.deleteAll();
            ChoiceGroupPeer p = getChoiceGroupListener();
            if (p != null) {
                p.elementsChanged(this, null, null, 0, n);
            }
        }
    }

    public void setFitPolicy(int fitPolicy) {
        synchronized (Display.lcduiLock) {
            model.setFitPolicy(fitPolicy);
            ChoiceGroupPeer p = getChoiceGroupListener();
            if (p != null) {
                p.setFitPolicy(this, fitPolicy);
            }
        }
    }

    public int getFitPolicy() {
        synchronized (Display.lcduiLock) {
            return model.getFitPolicy();
        }
    }

    public void setFont(int elementNum, Font font) {
        synchronized (Display.lcduiLock) {
            model.setFont(elementNum, font);
            ChoiceGroupPeer p = getChoiceGroupListener();
            if (p != null) {
                p.setFont(this, elementNum, font);
            }
        }
    }

    public Font getFont(int elementNum) {
        synchronized (Display.lcduiLock) {
            Font f = model.getFont(elementNum);
            return f != null ? f : Display.getBridge().getChoiceGroupFont(this, elementNum);
        }
    }

    public String getString(int elementNum) {
        synchronized (Display.lcduiLock) {
            return model.getString(elementNum);
        }
    }

    public Image getImage(int elementNum) {
        synchronized (Display.lcduiLock) {
            return model.getImage(elementNum);
        }
    }

    public int getSelectedFlags(boolean[] selectedArray_return) {
        synchronized (Display.lcduiLock) {
            return model.getSelectedFlags(selectedArray_return);
        }
    }

    public int getSelectedIndex() {
        synchronized (Display.lcduiLock) {
            return model.getSelectedIndex();
        }
    }

    public boolean isSelected(int elementNum) {
        synchronized (Display.lcduiLock) {
            return model.isSelected(elementNum);
        }
    }

    public void setSelectedFlags(boolean[] selectedArray) {
        synchronized (Display.lcduiLock) {
            model.setSelectedFlags(selectedArray);
            ChoiceGroupPeer p = getChoiceGroupListener();
            if (p != null) {
                p.setSelectedFlags(this, selectedArray);
            }
        }
    }

    public void setSelectedIndex(int elementNum, boolean selected) {
        synchronized (Display.lcduiLock) {
            model.setSelectedIndex(elementNum, selected);
            ChoiceGroupPeer p = getChoiceGroupListener();
            if (p != null) {
                p.setSelectedIndex(this, elementNum, selected);
            }
        }
    }

    public int size() {
        synchronized (Display.lcduiLock) {
            return model.size();
        }
    }

    /**
     * The user's selection from the native group, then the item state notification. A range
     * that no longer fits the elements (changed after the event was posted) drops the event.
     */
    void setSelectedFlagsInternal(boolean[] flags, int start, int count) {
        synchronized (Display.lcduiLock) {
            if (!model.fitsFlags(flags, start, count)) {
                return;
            }
            model.setSelectedFlagsImpl(flags, start, count);
            fireItemStateChanged();
        }
    }

    /** The user's selection of one element; a stale index drops the event. */
    void setSelectedIndexInternal(int index, boolean selected) {
        synchronized (Display.lcduiLock) {
            if (!model.isElement(index)) {
                return;
            }
            model.setSelectedIndexImpl(index, selected);
            fireItemStateChanged();
        }
    }

    ChoiceGroupPeer getChoiceGroupListener() {
        Form f = parent;
        return f == null ? null : f.getChoiceGroupListener();
    }

    ItemPeer getItemListener() {
        return getChoiceGroupListener();
    }
}
