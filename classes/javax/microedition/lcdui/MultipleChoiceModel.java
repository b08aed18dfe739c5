/*
 * The selection of a MULTIPLE choice: one flag per element, made only once a flag is set;
 * positions beyond the array are unselected.
 */
package javax.microedition.lcdui;

final class MultipleChoiceModel extends ChoiceModel {
    boolean[] selectedFlags;

    MultipleChoiceModel(int choiceType) {
        super(choiceType);
    }

    void insertSelection(int index) {
        boolean[] f = selectedFlags;
        if (f == null || index >= f.length) {
            return;
        }
        boolean[] moved = new boolean[Math.max(f.length + 1, size())];
        System.arraycopy(f, 0, moved, 0, index);
        System.arraycopy(f, index, moved, index + 1, f.length - index);
        selectedFlags = moved;
    }

    void deleteSelection(int index) {
        boolean[] f = selectedFlags;
        if (f == null || index >= f.length) {
            return;
        }
        System.arraycopy(f, index + 1, f, index, f.length - index - 1);
        f[f.length - 1] = false;
    }

    void clearSelection() {
        selectedFlags = null;
    }

    public int getSelectedIndex() {
        return -1;
    }

    int getSelectedFlagsImpl(boolean[] flags) {
        int n = 0;
        int copied = 0;
        if (selectedFlags != null) {
            n = Math.min(flags.length, Math.min(selectedFlags.length, size()));
            for (int i = 0; i < n; i++) {
                flags[i] = selectedFlags[i];
                if (flags[i]) {
                    copied++;
                }
            }
        }
        for (int i = n; i < flags.length; i++) {
            flags[i] = false;
        }
        return copied;
    }

    boolean isSelectedImpl(int index) {
        return selectedFlags != null && index < selectedFlags.length && selectedFlags[index];
    }

    void setSelectedFlagsImpl(boolean[] flags, int start, int count) {
        boolean[] f = new boolean[start + count];
        System.arraycopy(flags, start, f, start, count);
        selectedFlags = f;
    }

    void setSelectedIndexImpl(int index, boolean selected) {
        int n = size();
        if (selectedFlags == null) {
            selectedFlags = new boolean[n];
        } else if (index >= selectedFlags.length) {
            boolean[] grown = new boolean[n];
            System.arraycopy(selectedFlags, 0, grown, 0, selectedFlags.length);
            selectedFlags = grown;
        }
        selectedFlags[index] = selected;
    }
}
