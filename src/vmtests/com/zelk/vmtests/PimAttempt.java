/*
 * A call the PIM tests expect to fail: error() names what it threw, as "SimpleName: message"
 * ("SimpleName" alone without a message), or "none".
 */
package com.zelk.vmtests;

abstract class PimAttempt {
    /** The call. */
    abstract void run() throws Exception;

    /** What the call threw. */
    final String error() {
        try {
            run();
            return "none";
        } catch (Exception e) {
            String n = e.getClass().getName();
            n = n.substring(n.lastIndexOf('.') + 1);
            return e.getMessage() == null ? n : n + ": " + e.getMessage();
        }
    }
}
