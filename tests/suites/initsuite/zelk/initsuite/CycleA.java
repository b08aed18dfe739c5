/*
 * The first of two classes whose static initialisers read each other's statics: CycleB's
 * initialiser runs inside this one's, between its first and its last assignment.
 */
package zelk.initsuite;

public class CycleA {
    static int before = 1;
    static int fromB = CycleB.sawBefore * 10 + CycleB.sawAfter;
    static int after = 2;

    static {
        InitMidlet.cycleARuns++;
    }
}
