/*
 * The MIDlet context in the context word of every thread that works for a MIDlet: the first
 * MIDlet made in it, its Display, and trust flags (bit 0: trusted system code). System.exit
 * reads the flags through MidletContext.
 */
package com.zelk.ams;

import com.zelk.system.MidletContext;
import com.zelk.system.VMRuntime;
import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

public class MIDletMap implements MidletContext {
    public MIDlet midlet;
    public Display display;
    public int trustFlags;

    /** A context, trusted or not. */
    public MIDletMap(boolean trusted) {
        if (trusted) {
            trustFlags = 1;
        }
    }

    /** Sets or clears the bits of flag. */
    public void setTrustFlag(int flag, boolean on) {
        if (on) {
            trustFlags |= flag;
        } else {
            trustFlags &= ~flag;
        }
    }

    public int getContextFlags() {
        return trustFlags;
    }

    public String toString() {
        return "MIDletMap[midlet: " + midlet + ", disp: " + display + ", trustflags: " + trustFlags + "]";
    }

    /** The calling thread's context, or null when its context word holds something else. */
    public static MIDletMap currentMidletMap() {
        try {
            return (MIDletMap) VMRuntime.getThreadContext();
        } catch (ClassCastException e) {
            return null;
        }
    }

    /** Makes map the calling thread's context. */
    public static void setCurrentMidletMap(MIDletMap map) {
        VMRuntime.setThreadContext(map);
    }

    /** The Display of the calling thread's context; NullPointerException without a context. */
    public static Display currentMidletDisplay() {
        return currentMidletMap().display;
    }
}
