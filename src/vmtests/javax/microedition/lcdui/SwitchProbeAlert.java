/*
 * An Alert that runs a test's check at the moment a Display switches to it (Display.setCurrent
 * records the screen an Alert goes back to before it posts the switch).
 */
package javax.microedition.lcdui;

public class SwitchProbeAlert extends Alert {
    /** Run when a Display switches to this Alert; null: nothing. */
    public volatile Runnable onSwitch;

    /** A modal Alert of the title. */
    public SwitchProbeAlert(String title) {
        super(title);
        setTimeout(FOREVER);
    }

    /** Runs the check, then records the next screen as every Alert does. */
    void setNextScreen(Display display, Displayable next) {
        Runnable r = onSwitch;
        if (r != null) {
            r.run();
        }
        super.setNextScreen(display, next);
    }
}
