/*
 * The native side of a TextField in a shown Form: each accepted edit is one replace step.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.TextField;

public interface TextFieldPeer extends ItemPeer {
    /** The native copy replaces removed characters at offset with inserted (null: none). */
    void textChanged(TextField owner, int offset, int removed, String inserted);

    void setConstraints(TextField owner, int constraints);

    void setInitialInputMode(TextField owner, String mode);

    void setMaxSize(TextField owner, int maxSize);

    /**
     * The native control's current text, typed but maybe not yet handed over, copied into
     * into as far as it fits; its whole length, or -1 when there is no control.
     */
    int readText(TextField owner, char[] into);
}
