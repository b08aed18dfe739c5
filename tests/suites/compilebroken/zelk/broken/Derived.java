/* A class whose superclass cannot be defined: it fails with it, and using it names it. */
package zelk.broken;

public class Derived extends javax.zelktest.Forbidden implements Runnable {
    /** Never runs. */
    public void run() {
        System.out.println("Derived ran");
    }
}
