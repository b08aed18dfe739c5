/*
 * A MIDlet built on an API the runtime does not have (Bluetooth): its JAR is installed without
 * the API's classes, as a suite written for a phone with Bluetooth would be. Its startApp prints
 * a line, then reaches the missing class, which ends it with NoClassDefFoundError.
 */
package zelk.missingapi;

import javax.bluetooth.LocalDevice;
import javax.microedition.midlet.MIDlet;

public class RadioMidlet extends MIDlet {
    /** Prints that it started, then asks the missing API for the device's address. */
    protected void startApp() {
        System.out.println("radio: startApp");
        System.out.println("radio: address " + LocalDevice.getLocalDevice().getBluetoothAddress());
    }

    /** Nothing to pause. */
    protected void pauseApp() {
    }

    /** Nothing to release. */
    protected void destroyApp(boolean unconditional) {
        System.out.println("radio: destroyApp");
    }
}
