/*
 * The full-screen choice: a Screen over a choice model. Every Choice operation takes the
 * LCDUI lock, runs on the model and, while the List is shown, tells the native list through
 * its peer. The user's changes come back through the ...Internal setters without a peer call.
 * An IMPLICIT List has a select command among its commands; a focus listener lets system
 * screens follow the focused element.
 */
package javax.microedition.lcdui;

import com.zelk.ams.UncaughtExceptionListeners;
import com.zelk.midp.lcdui.DisplayablePeer;
import com.zelk.midp.lcdui.ListFocusListener;
import com.zelk.midp.lcdui.ListPeer;

public class List extends Screen implements Choice {
    public static final Command SELECT_COMMAND = new Command("", Command.SCREEN, 0);

    ChoiceModel model;
    Command selectCommand;
    ListPeer listListener;
    ListFocusListener listFocusListener;
    private ChoiceEditor choices;

    public List(String title, int listType) {
        initList(title, listType, false, null, null);
    }

    public List(String title, int listType, String[] stringElements, Image[] imageElements) {
        initList(title, listType, true, stringElements, imageElements);
    }

    /** The body of both constructors. */
    private void initList(String title, int listType, boolean withArrays, String[] strings, Image[] images) {
        init(title);
        if (listType != EXCLUSIVE && listType != MULTIPLE && listType != IMPLICIT) {
            throw new IllegalArgumentException();
        }
        if (withArrays && strings == null) {
            throw new NullPointerException();
        }
        model = listType == MULTIPLE ? (ChoiceModel) new MultipleChoiceModel(listType) : new SingleChoiceModel(listType);
        choices = new ChoiceEditor(model) {
            void elementsChanged(String text, Image image, int index, int removed) {
                ListPeer p = (ListPeer) getDisplayableListener();
                if (p != null) {
                    p.elementsChanged(List.this, text, image, index, removed);
                }
            }

            void fitPolicyChanged(int policy) {
                ListPeer p = (ListPeer) getDisplayableListener();
                if (p != null) {
                    p.setFitPolicy(List.this, policy);
                }
            }

            void fontChanged(int index, Font font) {
                ListPeer p = (ListPeer) getDisplayableListener();
                if (p != null) {
                    p.setFont(List.this, index, font);
                }
            }

            void flagsChanged(boolean[] flags) {
                ListPeer p = (ListPeer) getDisplayableListener();
                if (p != null) {
                    p.setSelectedFlags(List.this, flags);
                }
            }

            void indexChanged(int index, boolean selected) {
                ListPeer p = (ListPeer) getDisplayableListener();
                if (p != null) {
                    p.setSelectedIndex(List.this, index, selected);
                }
            }

            Font defaultFont(int index) {
                return Display.getBridge().getListFont(List.this, index);
            }
        };
        model.appendAll(strings, images);
        synchronized (Display.lcduiLock) {
            setSelectCommandImpl(SELECT_COMMAND);
        }
    }

    public void setSelectCommand(Command command) {
        synchronized (Display.lcduiLock) {
            setSelectCommandImpl(command);
        }
    }

    /** Makes command the select command of an IMPLICIT List; the caller holds the lock. */
    void setSelectCommandImpl(Command command) {
        if (model.choiceType != IMPLICIT || command == selectCommand) {
            return;
        }
        removeCommandImpl(selectCommand);
        selectCommand = command;
        if (command != null) {
            addCommandImpl(command);
        }
        ListPeer p = listListener;
        if (p != null) {
            p.setSelectCommand(this, command);
        }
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

    public Image getImage(int elementNum) {
        return choices.getImage(elementNum);
    }

    public int getSelectedFlags(boolean[] selectedArray_return) {
        return choices.getSelectedFlags(selectedArray_return);
    }

    public int getSelectedIndex() {
        return choices.getSelectedIndex();
    }

    public String getString(int elementNum) {
        return choices.getString(elementNum);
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
     * The user's selection from the native list. A range that no longer fits the elements
     * (the application changed the list after the event was posted) drops the event.
     */
    void setSelectedFlagsInternal(boolean[] flags, int start, int count) {
        synchronized (Display.lcduiLock) {
            choices.setSelectedFlagsInternal(flags, start, count);
        }
    }

    /** The user's selection of one element; a stale index drops the event. */
    void setSelectedIndexInternal(int index, boolean selected) {
        synchronized (Display.lcduiLock) {
            choices.setSelectedIndexInternal(index, selected);
        }
    }

    void setListListener(ListPeer peer) {
        synchronized (Display.lcduiLock) {
            listListener = peer;
        }
    }

    void setListFocusListener(ListFocusListener l) {
        synchronized (Display.lcduiLock) {
            listFocusListener = l;
        }
    }

    /** Tells the focus listener, reporting what it throws. On the event thread. */
    void fireFocusChanged(int index) {
        ListFocusListener l = listFocusListener;
        if (l == null) {
            return;
        }
        try {
            l.focusChanged(index, this);
        } catch (Throwable t) {
            UncaughtExceptionListeners.reportUiException(t, l);
        }
    }

    public void removeCommand(Command cmd) {
        synchronized (Display.lcduiLock) {
            if (cmd == selectCommand) {
                setSelectCommandImpl(null);
            }
            removeCommandImpl(cmd);
        }
    }

    /** The select command of an empty IMPLICIT List reaches nobody. */
    void fireCommandAction(Command cmd) {
        if (cmd == selectCommand && model.choiceType == IMPLICIT && model.size() == 0) {
            return;
        }
        super.fireCommandAction(cmd);
    }

    DisplayablePeer getDisplayableListener() {
        return listListener;
    }
}
