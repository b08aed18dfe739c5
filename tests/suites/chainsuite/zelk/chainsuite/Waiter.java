/*
 * A class whose static initialiser waits on its own Class object, giving its lock up for a
 * while: a second thread that uses the class meanwhile must wait until the initialiser ends.
 */
package zelk.chainsuite;

final class Waiter {
    static int value;

    static {
        Gate.initStarted = true;
        Class self = Waiter.class;
        synchronized (self) {
            try {
                while (!Gate.secondArriving) {
                    self.wait(10);
                }
                // The second thread is on its way into its use of this class.
                self.wait(200);
            } catch (InterruptedException e) {
                // goes on
            }
        }
        value = 42;
    }

    private Waiter() {
    }
}
