/*
 * The five kinds of Alert; each plays the platform's system sound for its kind.
 */
package javax.microedition.lcdui;

public class AlertType {
    public static final AlertType INFO = new AlertType();
    public static final AlertType WARNING = new AlertType();
    public static final AlertType ERROR = new AlertType();
    public static final AlertType ALARM = new AlertType();
    public static final AlertType CONFIRMATION = new AlertType();

    protected AlertType() {
    }

    public boolean playSound(Display display) {
        if (display == null) {
            throw new NullPointerException();
        }
        synchronized (Display.lcduiLock) {
            return display.bridge.playAlertSound(this);
        }
    }
}
