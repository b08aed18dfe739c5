/*
 * The edit cycle a TextField and a TextBox share. The owner keeps its contents in a
 * TextBuffer (the field the native edit control reads) and its constraint; every edit is made
 * on a copy in the spare buffer and kept only when it satisfies the constraint, each accepted
 * change reaches the native control as one replace step, and what the user typed into the
 * control is taken in before any read or edit. Every operation takes the LCDUI lock.
 */
package javax.microedition.lcdui;

abstract class TextEditor {
    private static final int NUMERIC = TextField.NUMERIC;
    private static final int PHONENUMBER = TextField.PHONENUMBER;
    private static final int DECIMAL = TextField.DECIMAL;
    private static final int CONSTRAINT_MASK = TextField.CONSTRAINT_MASK;

    private TextBuffer spare;

    /** The owner's contents. */
    abstract TextBuffer contents();

    /** b becomes the owner's contents. */
    abstract void setContents(TextBuffer b);

    /** The owner's input constraint. */
    abstract int constraints();

    /** The owner's constraint becomes c (already checked). */
    abstract void setConstraintsField(int c);

    /** The native validity hook of the owner's kind for PHONENUMBER contents. */
    abstract boolean phoneNumberValid(char[] chars, int length);

    /** Tells the owner's peer of one accepted edit, if it has one. */
    abstract void changed(int offset, int removed, String inserted);

    /** The peer's current text into into: its whole length, or -1 without a peer. */
    abstract int readControl(char[] into);

    /** Tells the owner's peer of a new constraint, if it has one. */
    abstract void constraintsChanged(int c);

    /** Tells the owner's peer of a new maximum size, if it has one. */
    abstract void maxSizeChanged(int size);

    /** The owner's maximum size request, clamped by the native UI. */
    abstract int clampMaxSize(int size);

    /** Sets up the contents of a new owner: checks, clamps before allocating, then stores. */
    final void init(String text, int maxSize, int constraints) {
        if (maxSize <= 0) {
            throw new IllegalArgumentException();
        }
        if (text != null && text.length() > maxSize) {
            throw new IllegalArgumentException();
        }
        // Clamped before anything is allocated: the request may be far beyond any text.
        int clamped;
        synchronized (Display.lcduiLock) {
            clamped = clampMaxSize(maxSize);
        }
        if (!TextBuffer.isConstraint(constraints)) {
            throw new IllegalArgumentException();
        }
        setConstraintsField(constraints);
        commitEdit(new TextBuffer(text, clamped));
    }

    /** The spare buffer holding a copy of the contents, ready for one edit. */
    private TextBuffer beginEdit() {
        spare.copyFrom(contents());
        return spare;
    }

    /** b becomes the contents when valid; the old contents become the spare buffer. */
    private void commitEdit(TextBuffer b) {
        if (!isValid(b.chars, b.length)) {
            throw new IllegalArgumentException();
        }
        TextBuffer text = contents();
        if (text != null && text.getMaxSize() == b.getMaxSize()) {
            spare = text;
        } else {
            spare = new TextBuffer((String) null, b.getMaxSize());
        }
        setContents(b);
    }

    /** Whether chars[0 .. length) satisfy the constraint. */
    final boolean isValid(char[] chars, int length) {
        switch (constraints() & CONSTRAINT_MASK) {
            case NUMERIC:
                return TextBuffer.isNumeric(chars, length);
            case DECIMAL:
                return TextBuffer.isDecimal(chars, length);
            case PHONENUMBER:
                return phoneNumberValid(chars, length);
            default:
                return true;
        }
    }

    /**
     * Takes in what the user typed into the native control and it has not handed over yet:
     * the control's text is read synchronously (the UI thread holds it), so reads and edits
     * start from what the control shows. Text the constraint refuses goes back to the control
     * as a refused commit does. Nobody is notified here: the control's commit still follows,
     * unless the control is about to go (the owner's commitUnread). True when the contents
     * changed. The caller holds the lock.
     */
    final boolean takeTyped() {
        int n = readControl(spare.chars);
        TextBuffer text = contents();
        if (n < 0 || text.sameAs(spare.chars, n)) {
            return false;
        }
        if (n > spare.chars.length || !isValid(spare.chars, n)) {
            changed(0, n, text.getString());
            return false;
        }
        spare.length = n;
        commitEdit(spare);
        return true;
    }

    final void delete(int offset, int length) {
        synchronized (Display.lcduiLock) {
            takeTyped();
            TextBuffer b = beginEdit();
            b.delete(offset, length);
            commitEdit(b);
            changed(offset, length, null);
        }
    }

    final int getChars(char[] data) {
        synchronized (Display.lcduiLock) {
            takeTyped();
            return contents().getChars(data);
        }
    }

    final int getMaxSize() {
        synchronized (Display.lcduiLock) {
            return contents().getMaxSize();
        }
    }

    final void setConstraints(int constraints) {
        if (!TextBuffer.isConstraint(constraints)) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            takeTyped();
            if (constraints == constraints()) {
                return;
            }
            setConstraintsField(constraints);
            TextBuffer text = contents();
            if (!isValid(text.chars, text.length)) {
                text.setString(null);
            }
            constraintsChanged(constraints);
        }
    }

    final int setMaxSize(int maxSize) {
        if (maxSize <= 0) {
            throw new IllegalArgumentException();
        }
        synchronized (Display.lcduiLock) {
            takeTyped();
            int clamped = clampMaxSize(maxSize);
            if (clamped == contents().getMaxSize()) {
                return clamped;
            }
            commitEdit(new TextBuffer(contents(), clamped));
            maxSizeChanged(clamped);
            return clamped;
        }
    }

    final void setString(String text) {
        synchronized (Display.lcduiLock) {
            takeTyped();
            int old = contents().length;
            TextBuffer b = beginEdit();
            b.setString(text);
            commitEdit(b);
            changed(0, old, contents().getString());
        }
    }

    final void setChars(char[] data, int offset, int length) {
        synchronized (Display.lcduiLock) {
            takeTyped();
            int old = contents().length;
            TextBuffer b = beginEdit();
            b.setChars(data, offset, length);
            commitEdit(b);
            changed(0, old, contents().getString());
        }
    }

    final void insert(char[] data, int offset, int length, int position) {
        synchronized (Display.lcduiLock) {
            takeTyped();
            TextBuffer b = beginEdit();
            int at = b.clampPosition(position);
            b.insert(data, offset, length, position);
            commitEdit(b);
            changed(at, 0, new String(data, offset, length));
        }
    }

    final void insert(String src, int position) {
        synchronized (Display.lcduiLock) {
            takeTyped();
            TextBuffer b = beginEdit();
            int at = b.clampPosition(position);
            b.insert(src, position);
            commitEdit(b);
            changed(at, 0, src);
        }
    }

    final String getString() {
        synchronized (Display.lcduiLock) {
            takeTyped();
            return contents().getString();
        }
    }

    final int size() {
        synchronized (Display.lcduiLock) {
            takeTyped();
            return contents().length;
        }
    }

    /**
     * The native control's new contents; false when refused. Contents the constraint refuses
     * (the control's filter lets a lone "-" or "." stand) or that do not fit are not kept: the
     * Java contents go back to the control as one replace step. The caller holds the lock.
     */
    final boolean setTextInternal(String newText) {
        try {
            TextBuffer b = beginEdit();
            b.setString(newText);
            commitEdit(b);
            return true;
        } catch (RuntimeException refused) {
            changed(0, newText == null ? 0 : newText.length(), contents().getString());
            return false;
        }
    }
}
