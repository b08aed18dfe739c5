/*
 * Flags the two threads of the waiting case set for each other.
 */
package zelk.chainsuite;

final class Gate {
    /** Set by Waiter's initialiser once it runs. */
    static volatile boolean initStarted;
    /** Set by the second thread just before its use of Waiter. */
    static volatile boolean secondArriving;

    private Gate() {
    }
}
