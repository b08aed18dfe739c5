/* A suite class in a system package: the device refuses to define it. */
package javax.zelktest;

public class Forbidden {
    /** Nothing to make. */
    public Forbidden() {
    }
}
