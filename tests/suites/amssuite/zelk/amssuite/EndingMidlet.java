/*
 * A MIDlet of the application manager's end-to-end runs that ends itself as soon as it starts,
 * so that runs which chain suites (the test runner's) go on without input.
 */
package zelk.amssuite;

import javax.microedition.midlet.MIDlet;

public class EndingMidlet extends MIDlet {
    protected void startApp() {
        System.out.println("suite: startApp " + getAppProperty("MIDlet-Name"));
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        System.out.println("suite: destroyApp " + unconditional);
    }
}
