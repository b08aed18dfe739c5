/*
 * The full-screen text editor. Its contents live here
 * in a TextBuffer and are edited on a copy in the spare buffer, kept only when it satisfies
 * the input constraint; each accepted change reaches the native edit control as one replace
 * step, and the user's edits come back whole through setTextInternal.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.DisplayablePeer;
import com.zelk.midp.lcdui.TextBoxPeer;

public class TextBox extends Screen {
    private static final int NUMERIC = TextField.NUMERIC;
    private static final int PHONENUMBER = TextField.PHONENUMBER;
    private static final int DECIMAL = TextField.DECIMAL;
    private static final int CONSTRAINT_MASK = TextField.CONSTRAINT_MASK;

    private TextBuffer text;
    private TextBuffer spare;
    private int constraints;
    private String initialInputMode;
    private TextBoxPeer textBoxListener;

    public TextBox(String title, String text, int maxSize, int constraints) {
        init(title);
        if (maxSize <= 0) {
            throw new IllegalArgumentException();
        }
        if (text != null && text.length() > maxSize) {
            throw new IllegalArgumentException();
        }
        // Clamped before anything is allocated: the request may be far beyond any text.
        int clamped;
        synchronized (Display.lcduiLock) {
            clamped = Display.getBridge().clampTextBoxMaxSize(this, maxSize);
        }
        if (!TextBuffer.isConstraint(constraints)) {
            throw new IllegalArgumentException();
        }
        this.constraints = constraints;
        commitEdit(new TextBuffer(text, clamped));
    }

    /** The spare buffer holding a copy of the contents, ready for one edit. */
    private TextBuffer beginEdit() {
        spare.copyFrom(text);
        return spare;
    }

    /** IllegalArgumentException when b's contents break the constraint. */
    private void checkValid(TextBuffer b) {
        if (!isValid(b.chars, b.length)) {
            throw new IllegalArgumentException();
        }
    }

    /** b becomes the contents when valid; the old contents become the spare buffer. */
    private void commitEdit(TextBuffer b) {
        checkValid(b);
        if (text != null && text.getMaxSize() == b.getMaxSize()) {
            spare = text;
        } else {
            spare = new TextBuffer((String) null, b.getMaxSize());
        }
        text = b;
    }

    /** Whether chars[0 .. length) satisfy the constraint. */
    boolean isValid(char[] chars, int length) {
        switch (constraints & CONSTRAINT_MASK) {
            case NUMERIC:
                return TextBuffer.isNumeric(chars, length);
            case DECIMAL:
                return TextBuffer.isDecimal(chars, length);
            case PHONENUMBER:
                return Display.getBridge().textBoxSync(this, chars, length);
            default:
                return true;
        }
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
        synchronized (Display.lcduiLock) {
            TextBuffer b = beginEdit();
            b.delete(offset, length);
            commitEdit(b);
            changed(offset, length, null);
        }
    }

    public int getCaretPosition() {
        synchronized (Display.lcduiLock) {
            return Display.getBridge().getTextBoxCaretPosition(this);
        }
    }

    public int getChars(char[] data) {
        synchronized (Display.lcduiLock) {
            return text.getChars(data);
        }
    }

    public int getMaxSize() {
        synchronized (Display.lcduiLock) {
            return text.getMaxSize();
        }
    }

    public int getConstraints() {
        return constraints;
    }

    public void setConstraints(int constraints) {
        if (!TextBuffer.isConstraint(constraints)) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            if (constraints == this.constraints) {
                return;
            }
            this.constraints = constraints;
            if (!isValid(text.chars, text.length)) {
                text.setString(null);
            }
            TextBoxPeer p = textBoxListener;
            if (p != null) {
                p.setConstraints(this, constraints);
            }
        }
    }

    public int setMaxSize(int maxSize) {
        if (maxSize <= 0) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            int clamped = Display.getBridge().clampTextBoxMaxSize(this, maxSize);
            if (clamped == text.getMaxSize()) {
                return clamped;
            }
            commitEdit(new TextBuffer(text, clamped));
            TextBoxPeer p = textBoxListener;
            if (p != null) {
                p.setMaxSize(this, clamped);
            }
            return clamped;
        }
    }

    public void setString(String text) {
        synchronized (Display.lcduiLock) {
            int old = this.text.length;
            TextBuffer b = beginEdit();
            b.setString(text);
            commitEdit(b);
            changed(0, old, this.text.getString());
        }
    }

    public void setChars(char[] data, int offset, int length) {
        synchronized (Display.lcduiLock) {
            int old = text.length;
            TextBuffer b = beginEdit();
            b.setChars(data, offset, length);
            commitEdit(b);
            changed(0, old, text.getString());
        }
    }

    public void insert(char[] data, int offset, int length, int position) {
        synchronized (Display.lcduiLock) {
            TextBuffer b = beginEdit();
            int at = b.clampPosition(position);
            b.insert(data, offset, length, position);
            commitEdit(b);
            changed(at, 0, new String(data, offset, length));
        }
    }

    public void insert(String src, int position) {
        synchronized (Display.lcduiLock) {
            TextBuffer b = beginEdit();
            int at = b.clampPosition(position);
            b.insert(src, position);
            commitEdit(b);
            changed(at, 0, src);
        }
    }

    public String getString() {
        synchronized (Display.lcduiLock) {
            return text.getString();
        }
    }

    public int size() {
        synchronized (Display.lcduiLock) {
            return text.length;
        }
    }

    /** Tells the peer of one accepted edit; the caller holds the lock. */
    private void changed(int offset, int removed, String inserted) {
        TextBoxPeer p = textBoxListener;
        if (p != null) {
            p.textChanged(this, offset, removed, inserted);
        }
    }

    /**
     * The native control's new contents. Contents the constraint refuses (the control's
     * filter lets a lone "-" or "." stand) or that do not fit are not kept: the Java contents
     * go back to the control as one replace step, and the application hears nothing.
     */
    void setTextInternal(String newText) {
        synchronized (Display.lcduiLock) {
            try {
                TextBuffer b = beginEdit();
                b.setString(newText);
                commitEdit(b);
            } catch (RuntimeException refused) {
                changed(0, newText == null ? 0 : newText.length(), text.getString());
                return;
            }
        }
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
