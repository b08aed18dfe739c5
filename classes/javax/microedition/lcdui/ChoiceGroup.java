/*
 * The choice inside a Form: an Item over a choice model, whose operations it shares with List
 * through a ChoiceEditor. It accepts POPUP instead of IMPLICIT, reaches its peer through its
 * Form, and reports the user's selection changes to the Form's ItemStateListener.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.ChoiceGroupPeer;
import com.zelk.midp.lcdui.ItemPeer;

public class ChoiceGroup extends Item implements Choice {
    ChoiceModel model;
    private ChoiceEditor choices;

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
        choices = new ChoiceEditor(model) {
            void elementsChanged(String text, Image image, int index, int removed) {
                ChoiceGroupPeer p = getChoiceGroupListener();
                if (p != null) {
                    p.elementsChanged(ChoiceGroup.this, text, image, index, removed);
                }
            }

            void fitPolicyChanged(int policy) {
                ChoiceGroupPeer p = getChoiceGroupListener();
                if (p != null) {
                    p.setFitPolicy(ChoiceGroup.this, policy);
                }
            }

            void fontChanged(int index, Font font) {
                ChoiceGroupPeer p = getChoiceGroupListener();
                if (p != null) {
                    p.setFont(ChoiceGroup.this, index, font);
                }
            }

            void flagsChanged(boolean[] flags) {
                ChoiceGroupPeer p = getChoiceGroupListener();
                if (p != null) {
                    p.setSelectedFlags(ChoiceGroup.this, flags);
                }
            }

            void indexChanged(int index, boolean selected) {
                ChoiceGroupPeer p = getChoiceGroupListener();
                if (p != null) {
                    p.setSelectedIndex(ChoiceGroup.this, index, selected);
                }
            }

            Font defaultFont(int index) {
                return Display.getBridge().getChoiceGroupFont(ChoiceGroup.this, index);
            }
        };
        model.appendAll(strings, images);
    }

    public int append(String stringPart, Image imagePart) {
        return choices.append(stringPart, imagePart);
    }

    public void insert(int elementNum, String stringPart, Image imagePart) {
        choices.insert(elementNum, stringPart, imagePart);
    }

    public void set(int elementNum, String stringPart, Image imagePart) {
        choices.set(elementNum, stringPart, imagePart);
    }

    public void delete(int elementNum) {
        choices.delete(elementNum);
    }

    public void deleteAll() {
        choices.deleteAll();
    }

    public void setFitPolicy(int fitPolicy) {
        choices.setFitPolicy(fitPolicy);
    }

    public int getFitPolicy() {
        return choices.getFitPolicy();
    }

    public void setFont(int elementNum, Font font) {
        choices.setFont(elementNum, font);
    }

    public Font getFont(int elementNum) {
        return choices.getFont(elementNum);
    }

    public String getString(int elementNum) {
        return choices.getString(elementNum);
    }

    public Image getImage(int elementNum) {
        return choices.getImage(elementNum);
    }

    public int getSelectedFlags(boolean[] selectedArray_return) {
        return choices.getSelectedFlags(selectedArray_return);
    }

    public int getSelectedIndex() {
        return choices.getSelectedIndex();
    }

    public boolean isSelected(int elementNum) {
        return choices.isSelected(elementNum);
    }

    public void setSelectedFlags(boolean[] selectedArray) {
        choices.setSelectedFlags(selectedArray);
    }

    public void setSelectedIndex(int elementNum, boolean selected) {
        choices.setSelectedIndex(elementNum, selected);
    }

    public int size() {
        return choices.size();
    }

    /**
     * The user's selection from the native group, then the item state notification. A range
     * that no longer fits the elements (changed after the event was posted) drops the event.
     */
    void setSelectedFlagsInternal(boolean[] flags, int start, int count) {
        synchronized (Display.lcduiLock) {
            if (choices.setSelectedFlagsInternal(flags, start, count)) {
                fireItemStateChanged();
            }
        }
    }

    /** The user's selection of one element; a stale index drops the event. */
    void setSelectedIndexInternal(int index, boolean selected) {
        synchronized (Display.lcduiLock) {
            if (choices.setSelectedIndexInternal(index, selected)) {
                fireItemStateChanged();
            }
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
