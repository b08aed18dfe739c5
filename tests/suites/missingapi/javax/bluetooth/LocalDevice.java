/*
 * A stand-in for the Bluetooth API's LocalDevice, only so that the suite compiles: the test
 * leaves it out of the JAR it installs, as the runtime has no Bluetooth API.
 */
package javax.bluetooth;

public class LocalDevice {
    /** The device (never reached on the runtime: the class is missing there). */
    public static LocalDevice getLocalDevice() {
        return new LocalDevice();
    }

    /** The device's address. */
    public String getBluetoothAddress() {
        return "000000000000";
    }
}
