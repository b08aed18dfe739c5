/*
 * The second class of the cycle: it reads CycleA while CycleA's initialiser is half done.
 */
package zelk.initsuite;

public class CycleB {
    static int sawBefore = CycleA.before;
    static int sawAfter = CycleA.after;

    static {
        InitMidlet.cycleBRuns++;
    }
}
