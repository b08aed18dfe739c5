/*
 * What the compiler driver needs of the screen that shows a compile: the installer's progress
 * screen implements it. A false answer to setProgress asks the compile to stop.
 */
package com.zelk.compiler;

public interface CompileListener {
    /** Dismisses an alert on show (called with 0 at the start of each compile pass). */
    void dismissAlert(int code);

    /** Shows percent (0 to 100); returns false once the user has cancelled. */
    boolean setProgress(int percent);
}
