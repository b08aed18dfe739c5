/*
 * The selection of an EXCLUSIVE, IMPLICIT or POPUP choice: one selected index, -1 exactly
 * when there are no elements.
 */
package javax.microedition.lcdui;

final class SingleChoiceModel extends ChoiceModel {
    int selectedIndex;

    SingleChoiceModel(int choiceType) {
        super(choiceType);
        selectedIndex = -1;
    }

    public int append(String text, Image image) {
        int i = super.append(text, image);
        if (selectedIndex == -1) {
            selectedIndex = 0;
        }
        return i;
    }

    void insertSelection(int index) {
        if (selectedIndex == -1) {
            selectedIndex = 0;
        } else if (selectedIndex >= index) {
            selectedIndex++;
        }
    }

    void deleteSelection(int index) {
        int n = size();
        if (selectedIndex > index) {
            selectedIndex--;
        } else if (n == 0) {
            selectedIndex = -1;
        } else if (selectedIndex == n) {
            selectedIndex = n - 1;
        }
    }

    void clearSelection() {
        selectedIndex = -1;
    }

    public int getSelectedIndex() {
        return selectedIndex;
    }

    int getSelectedFlagsImpl(boolean[] flags) {
        for (int i = 0; i < flags.length; i++) {
            flags[i] = false;
        }
        if (selectedIndex == -1) {
            return 0;
        }
        flags[selectedIndex] = true;
        return 1;
    }

    boolean isSelectedImpl(int index) {
        return index == selectedIndex;
    }

    void setSelectedFlagsImpl(boolean[] flags, int start, int count) {
        for (int j = start; j < start + count; j++) {
            if (flags[j]) {
                selectedIndex = j;
                return;
            }
        }
        selectedIndex = size() == 0 ? -1 : 0;
    }

    void setSelectedIndexImpl(int index, boolean selected) {
        if (selected) {
            selectedIndex = index;
        }
    }
}
