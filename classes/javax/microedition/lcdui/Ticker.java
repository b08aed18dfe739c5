/*
 * Scrolling text above a screen; the native ticker shows it while its Displayable is shown.
 */
package javax.microedition.lcdui;

public class Ticker {
    String text;

    public Ticker(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        text = str;
    }

    public void setString(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        synchronized (Display.lcduiLock) {
            text = str;
        }
    }

    public String getString() {
        return text;
    }
}
