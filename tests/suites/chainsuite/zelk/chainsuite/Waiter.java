/*
 * A class whose static initialiser waits on its own Class object, giving its lock up for a
 * while: a second thread that uses the class meanwhile must wait until the initialiser ends.
 * The second thread arrives holding the class lock and keeps it until its use either waits
 * (the lock goes with the wait) or fails, so the initialiser goes on only after one of them.
 */
package zelk.chainsuite;

final class Waiter {
    static int value;

    static {
        Class self = Waiter.class;
        synchronized (Gate.lock) {
            Gate.waiterClass = self;
            Gate.lock.notifyAll();
        }
        synchronized (self) {
            try {
                while (!Gate.secondArriving) {
                    self.wait();
                }
            } catch (InterruptedException e) {
                // goes on
            }
        }
        value = 42;
    }

    private Waiter() {
    }
}
