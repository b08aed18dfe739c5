/*
 * The test image's door to the native form UI: the trace of the calls that reached the form
 * window's API, the event target the bridge set, native UI events posted as the form window
 * posts them, and a clock of the 40 ms rule that the test moves.
 */
package com.zelk.vmtests;

final class LcduiProbe {
    /** No instances. */
    private LcduiProbe() {
    }

    /** The form window's API calls since the last call: "NAME handle" or "WM_FORM_BLIT x y w h" lines. */
    static native String trace();

    /** The event target id, -1 while none is set. */
    static native int target();

    /** Posts opcode op with ints to the current target; 1 when committed. */
    static native int post(int op, int[] ints);

    /**
     * What the form window shows, read on its own thread, one fact a line: "kind", "title",
     * "soft left|right", "menu [a] [b]", "ticker offset=n text", "list type=t sel=i mark=r rows
     * [x]a [ ]b", "textbox text", "alert text", then "item n kind [focused] label=... value".
     */
    static native String describe();

    /**
     * Moves the clock of the Canvas copies' 40 ms rule by ms: from the first step on the rule
     * reads a clock that moves only so (the first step counts from the runtime's clock) and its
     * UI timer is only noted, so that the test decides which copies are held back and when the
     * timer's event comes; a negative ms gives the rule its clock and timer back.
     */
    static native void stepBlitClock(int ms);

    /** The trace of the form window's API on (as from the start) or off. */
    static native void watchForm(boolean on);

    /**
     * Milliseconds from the stepped clock to the earliest deadline the 40 ms rule asked of the
     * UI timer since the last call, -1 when it asked none.
     */
    static native int uiTimerAsked();

    /** Posts a text event (opcode, id, the whole text) as the form window does; 1 when committed. */
    static native int postText(int op, int id, String text);
}
