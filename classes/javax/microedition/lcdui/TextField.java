/*
 * The editable text item of a Form. Its contents live here in a TextBuffer under its input
 * constraint, edited through the TextEditor it shares with TextBox; each accepted change
 * reaches the native edit control as one replace step, and the user's edits come back whole
 * through setTextInternal (or are read from the control before any read or edit).
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.ItemPeer;
import com.zelk.midp.lcdui.TextFieldPeer;

public class TextField extends Item {
    public static final int ANY = 0;
    public static final int EMAILADDR = 1;
    public static final int NUMERIC = 2;
    public static final int PHONENUMBER = 3;
    public static final int URL = 4;
    public static final int DECIMAL = 5;
    public static final int PASSWORD = 0x10000;
    public static final int UNEDITABLE = 0x20000;
    public static final int SENSITIVE = 0x40000;
    public static final int NON_PREDICTIVE = 0x80000;
    public static final int INITIAL_CAPS_WORD = 0x100000;
    public static final int INITIAL_CAPS_SENTENCE = 0x200000;
    public static final int CONSTRAINT_MASK = 0xFFFF;

    private TextBuffer text;
    private int constraints;
    private String initialInputMode;
    private final TextEditor editor = new TextEditor() {
        TextBuffer contents() {
            return text;
        }

        void setContents(TextBuffer b) {
            text = b;
        }

        int constraints() {
            return constraints;
        }

        void setConstraintsField(int c) {
            constraints = c;
        }

        boolean phoneNumberValid(char[] chars, int length) {
            return Display.getBridge().textFieldSync(TextField.this, chars, length);
        }

        void changed(int offset, int removed, String inserted) {
            TextFieldPeer p = getTextFieldListener();
            if (p != null) {
                p.textChanged(TextField.this, offset, removed, inserted);
            }
        }

        int readControl(char[] into) {
            TextFieldPeer p = getTextFieldListener();
            return p == null ? -1 : p.readText(TextField.this, into);
        }

        void constraintsChanged(int c) {
            TextFieldPeer p = getTextFieldListener();
            if (p != null) {
                p.setConstraints(TextField.this, c);
            }
        }

        void maxSizeChanged(int size) {
            TextFieldPeer p = getTextFieldListener();
            if (p != null) {
                p.setMaxSize(TextField.this, size);
            }
        }

        int clampMaxSize(int size) {
            return Display.getBridge().clampTextFieldMaxSize(TextField.this, size);
        }
    };

    public TextField(String label, String text, int maxSize, int constraints) {
        super(label);
        editor.init(text, maxSize, constraints);
    }

    /** Whether chars[0 .. length) satisfy the constraint. */
    boolean isValid(char[] chars, int length) {
        return editor.isValid(chars, length);
    }

    public void setInitialInputMode(String characterSubset) {
        synchronized (Display.lcduiLock) {
            if (characterSubset == initialInputMode) {
                return;
            }
            initialInputMode = characterSubset;
            TextFieldPeer p = getTextFieldListener();
            if (p != null) {
                p.setInitialInputMode(this, characterSubset);
            }
        }
    }

    public void delete(int offset, int length) {
        editor.delete(offset, length);
    }

    public int getCaretPosition() {
        synchronized (Display.lcduiLock) {
            return Display.getBridge().getTextFieldCaretPosition(this);
        }
    }

    public int getChars(char[] data) {
        return editor.getChars(data);
    }

    public int getMaxSize() {
        return editor.getMaxSize();
    }

    public int getConstraints() {
        return constraints;
    }

    public void setConstraints(int constraints) {
        editor.setConstraints(constraints);
    }

    public int setMaxSize(int maxSize) {
        return editor.setMaxSize(maxSize);
    }

    public void setString(String text) {
        editor.setString(text);
    }

    public void setChars(char[] data, int offset, int length) {
        editor.setChars(data, offset, length);
    }

    public void insert(char[] data, int offset, int length, int position) {
        editor.insert(data, offset, length, position);
    }

    public void insert(String src, int position) {
        editor.insert(src, position);
    }

    public String getString() {
        return editor.getString();
    }

    public int size() {
        return editor.size();
    }

    /**
     * The native control's new contents, then the item state notification. Contents the
     * constraint refuses or that do not fit go back to the control, and the application hears
     * nothing.
     */
    void setTextInternal(String newText) {
        synchronized (Display.lcduiLock) {
            if (editor.setTextInternal(newText)) {
                fireItemStateChanged();
            }
        }
    }

    boolean commitUnread() {
        return editor.takeTyped();
    }

    /** The peer of the Form that holds this item while it is shown, else null. */
    TextFieldPeer getTextFieldListener() {
        Form f = parent;
        return f == null ? null : f.getTextFieldListener();
    }

    ItemPeer getItemListener() {
        return getTextFieldListener();
    }
}
