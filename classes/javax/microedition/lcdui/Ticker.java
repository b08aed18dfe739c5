/*
 * Scrolling text above a screen; the native ticker shows it while its Displayable is shown,
 * and a new text reaches the screen that is current now.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.DisplayablePeer;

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
            Display d = Display.getCurrentDisplay();
            Displayable current = d == null ? null : d.getCurrent();
            if (current != null && current.getTicker() == this) {
                DisplayablePeer p = current.getDisplayableListener();
                if (p != null) {
                    p.setTicker(current, this, str);
                }
            }
        }
    }

    public String getString() {
        return text;
    }
}
