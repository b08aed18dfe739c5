/*
 * Thrown by a MIDlet that does not want the state change asked of it.
 */
package javax.microedition.midlet;

public class MIDletStateChangeException extends Exception {
    public MIDletStateChangeException() {
    }

    public MIDletStateChangeException(String message) {
        super(message);
    }
}
