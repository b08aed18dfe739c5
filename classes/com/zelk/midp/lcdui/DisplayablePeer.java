/*
 * The native side of a shown Displayable: the state every screen shares.
 */
package com.zelk.midp.lcdui;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Ticker;

public interface DisplayablePeer {
    void shown(Display display, Displayable d, Object focus);

    void hidden(Display display, Displayable d);

    void setTitle(Displayable d, String title);

    void setTicker(Displayable d, Ticker t, String text);

    void addCommand(Displayable d, Command c);

    void removeCommand(Displayable d, Command c);

    void setCommands(Displayable d);

    void setCommandListener(Displayable d, CommandListener l);
}
