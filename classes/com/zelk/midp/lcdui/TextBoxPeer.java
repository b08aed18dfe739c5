/*
 * The native side of a shown TextBox: each accepted edit arrives as one replace step.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.TextBox;

public interface TextBoxPeer extends DisplayablePeer {
    /** The native copy replaces removed characters at offset with inserted (null: none). */
    void textChanged(TextBox owner, int offset, int removed, String inserted);

    void setConstraints(TextBox owner, int constraints);

    void setInitialInputMode(TextBox owner, String mode);

    void setMaxSize(TextBox owner, int maxSize);

    /**
     * The native control's current text, typed but maybe not yet handed over, copied into
     * into as far as it fits; its whole length, or -1 when there is no control.
     */
    int readText(TextBox owner, char[] into);
}
