/*
 * A MIDlet of the same Bluetooth suite that reaches the missing API in its constructor, as a
 * MIDlet that keeps its LocalDevice in a field does: its start fails before startApp, and the
 * failure must name the missing classes as a failing startApp does.
 */
package zelk.missingapi;

import javax.bluetooth.LocalDevice;
import javax.microedition.midlet.MIDlet;

public class PairingMidlet extends MIDlet {
    private final String address;

    /** Asks the missing API for the device's address. */
    public PairingMidlet() {
        System.out.println("pairing: constructor");
        address = LocalDevice.getLocalDevice().getBluetoothAddress();
    }

    /** Prints the address. */
    protected void startApp() {
        System.out.println("pairing: startApp " + address);
    }

    /** Nothing to pause. */
    protected void pauseApp() {
    }

    /** Nothing to release. */
    protected void destroyApp(boolean unconditional) {
        System.out.println("pairing: destroyApp");
    }
}
