/*
 * The TLS connection of the attack suite alone: a run after the device's owner put the
 * attacker's certificate into the root store shows the connection works when it is trusted.
 */
package zelk.attacksuite;

import javax.microedition.midlet.MIDlet;

public class TlsMidlet extends MIDlet implements Runnable {
    protected void startApp() {
        new Thread(this).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void run() {
        Tls.connect(getAppProperty("Attack-Tls-Url"));
        System.out.println("attack: done");
        notifyDestroyed();
    }
}
