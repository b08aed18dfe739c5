/*
 * The full-screen text editor. Its contents live here in a TextBuffer under its input
 * constraint, edited through the TextEditor it shares with TextField; each accepted change
 * reaches the native edit control as one replace step, and the user's edits come back whole
 * through setTextInternal (or are read from the control before any read or edit).
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.DisplayablePeer;
import com.zelk.midp.lcdui.TextBoxPeer;

public class TextBox extends Screen {
    private TextBuffer text;
    private int constraints;
    private String initialInputMode;
    private TextBoxPeer textBoxListener;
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
            return Display.getBridge().textBoxSync(TextBox.this, chars, length);
        }

        void changed(int offset, int removed, String inserted) {
            TextBoxPeer p = textBoxListener;
            if (p != null) {
                p.textChanged(TextBox.this, offset, removed, inserted);
            }
        }

        int readControl(char[] into) {
            TextBoxPeer p = textBoxListener;
            return p == null ? -1 : p.readText(TextBox.this, into);
        }

        void constraintsChanged(int c) {
            TextBoxPeer p = textBoxListener;
            if (p != null) {
                p.setConstraints(TextBox.this, c);
            }
        }

        void maxSizeChanged(int size) {
            TextBoxPeer p = textBoxListener;
            if (p != null) {
                p.setMaxSize(TextBox.this, size);
            }
        }

        int clampMaxSize(int size) {
            return Display.getBridge().clampTextBoxMaxSize(TextBox.this, size);
        }
    };

    public TextBox(String title, String text, int maxSize, int constraints) {
        init(title);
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
            TextBoxPeer p = textBoxListener;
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
            return Display.getBridge().getTextBoxCaretPosition(this);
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
     * The native control's new contents. Contents the constraint refuses or that do not fit
     * go back to the control, and the application hears nothing.
     */
    void setTextInternal(String newText) {
        synchronized (Display.lcduiLock) {
            editor.setTextInternal(newText);
        }
    }

    /** The text the user typed and the control has not handed over, taken in before it goes. */
    void commitUnread(Display d) {
        editor.takeTyped();
    }

    /** The bridge attaches the TextBox to its native control (null detaches it). */
    void setTextBoxListener(TextBoxPeer peer) {
        synchronized (Display.lcduiLock) {
            textBoxListener = peer;
        }
    }

    DisplayablePeer getDisplayableListener() {
        return textBoxListener;
    }
}
