/*
 * The code that a thread runs.
 */
package java.lang;

public interface Runnable {
    /** Runs the body of the thread. */
    void run();
}
