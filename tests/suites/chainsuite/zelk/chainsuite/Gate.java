/*
 * What the two threads of the waiting case hand each other: Waiter's Class object, published
 * by its initialiser (the second thread cannot name Waiter.class without using the class),
 * and the second thread's arrival.
 */
package zelk.chainsuite;

final class Gate {
    /** Guards waiterClass. */
    static final Object lock = new Object();
    /** Waiter's Class object once its initialiser runs, else null. */
    static Class waiterClass;
    /** Set by the second thread, under Waiter's class lock, just before its use of Waiter. */
    static boolean secondArriving;

    private Gate() {
    }
}
