/*
 * The native side of a Display as the Display sees it: switches, foreground and background,
 * covering by native windows, and rotation.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;

public interface DisplayPeer {
    void unobscured(Display d);

    void setCurrent(Display d, Displayable now);

    void background(Display d);

    void foreground(Display d);

    void screenRotated(Display d);
}
