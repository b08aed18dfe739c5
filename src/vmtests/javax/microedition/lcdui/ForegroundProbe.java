/*
 * Test access to what the screen shows: the Displayable of the Display in the foreground.
 */
package javax.microedition.lcdui;

public final class ForegroundProbe {
    private ForegroundProbe() {
    }

    /** The foreground Display's current Displayable, or null. */
    public static Displayable current() {
        Display d = Display.getForegroundDisplay();
        return d == null ? null : d.getCurrent();
    }
}
