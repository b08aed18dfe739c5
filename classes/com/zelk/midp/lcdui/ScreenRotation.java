/*
 * The screen's rotation state (0 to 3: 0, 90, 180 and 270 degrees): read from the display's
 * orientation on first use, changed by the scheduler's rotation step, and
 * applied through DisplayDevice, which turns the display and reads its new size. A MIDlet asks
 * for a rotation with platformRequest("ScreenRotate:<degrees>").
 */
package com.zelk.midp.lcdui;

public final class ScreenRotation {
    /** The prefix of a rotation request (case matters). */
    private static final String PREFIX = "ScreenRotate:";
    /** The degrees of each rotation index. */
    private static final String[] DEGREES = {"0", "90", "180", "270"};

    private static int state;
    private static boolean read;

    /** The rotation index the native orientation query writes. */
    int orientation;

    /**
     * Reads the display's orientation into the state once, on first use (every class
     * initialiser runs when the VM starts, before a display may exist).
     */
    private static synchronized void ensureRead() {
        if (read) {
            return;
        }
        read = true;
        ScreenRotation r = new ScreenRotation();
        getOrientation(r);
        state = r.orientation;
    }

    /** Only the class makes instances, for the native to fill. */
    private ScreenRotation() {
    }

    /**
     * The rotation index of a request text "ScreenRotate:" and 0, 90, 180 or 270 (blanks around
     * the number allowed); -1 when s is null or no such request.
     */
    public static int parseRequest(String s) {
        if (s == null || !s.startsWith(PREFIX)) {
            return -1;
        }
        String degrees = s.substring(s.indexOf(':') + 1).trim();
        for (int i = 0; i < DEGREES.length; i++) {
            if (DEGREES[i].equals(degrees)) {
                return i;
            }
        }
        return -1;
    }

    /** The current rotation index. */
    public static synchronized int getState() {
        ensureRead();
        return state;
    }

    /** Sets the rotation index; RuntimeException "Illegal rotation state!!" outside 0..3. */
    public static synchronized void setState(int s) {
        if (s < 0 || s > 3) {
            throw new RuntimeException("Illegal rotation state!!");
        }
        ensureRead();
        state = s;
    }

    /** Turns the display to the current state and takes its new size. */
    public static void apply() {
        DisplayDevice.rotate(getState());
    }

    /**
     * Asks the native layer to post the orientation event of index 0..3, which comes back to
     * the scheduler's rotation step: 1 when posted, 0 for another index.
     */
    public static native int postRequest(int index);

    /** Writes the display's current rotation index into r.orientation; returns the degrees. */
    private static native int getOrientation(ScreenRotation r);
}
