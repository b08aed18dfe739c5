/*
 * A start class for the end of the Java side: it leaves finalizable objects behind, one held
 * by a static, one unreachable but never collected and one whose finalize makes a new
 * finalizable object, and exits. Every one of them, and the one made at the end, must be
 * finalized after its last line, and their lines must still reach the console: "finalized at
 * exit 1" to "finalized at exit 4", in that order.
 */
package com.zelk.vmtests;

import com.zelk.system.Finalizable;

public final class ExitFinalizers implements Finalizable {
    /** Held to the end. */
    static ExitFinalizers held;
    /** Finalizers run so far. */
    static int count;

    private final String name;

    private ExitFinalizers(String name) {
        this.name = name;
    }

    public void finalize() {
        count++;
        System.out.println("finalized at exit " + count + " (" + name + ")");
        if (name.equals("spawner")) {
            new ExitFinalizers("made " + "late");
        }
    }

    /** Leaves the objects behind and exits. */
    public static void main(String[] args) {
        held = new ExitFinalizers("held");
        new ExitFinalizers("dropped");
        new ExitFinalizers(new StringBuffer("spaw").append("ner").toString());
        System.out.println("main done, finalized " + count);
        System.exit(0);
    }
}
