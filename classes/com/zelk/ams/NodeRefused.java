/*
 * A change of the selector tree that the node's flags or the names around it forbid. The tree
 * is unchanged; textId is the application manager's text that tells the user why.
 */
package com.zelk.ams;

public final class NodeRefused extends Exception {
    /** The number of the text that explains the refusal. */
    public final int textId;

    /** A refusal explained by text textId. */
    public NodeRefused(int textId) {
        super(SelectorTexts.amsText(textId));
        this.textId = textId;
    }
}
