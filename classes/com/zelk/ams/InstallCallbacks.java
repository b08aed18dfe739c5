/*
 * What the installer asks of the user: every question and progress report of an install goes
 * through one of these, the compile's too (the installer hands them to the compiler as its
 * listener). The defaults answer as a silent install would; the interactive screens, the
 * preinstaller and tests override what they need. An implementation may block the
 * installer's thread until the user has answered.
 */
package com.zelk.ams;

import com.zelk.compiler.CompileListener;

public abstract class InstallCallbacks implements CompileListener {
    /** At the start of the commit, after the cancel check. */
    public void commitStarted() {
    }

    /**
     * The suite is in place (files, selector, push entries): the install has succeeded. Its
     * status report is sent after this, so what is said here does not wait for a report server.
     */
    public void committed(InstallRequest request) {
    }

    /** Shows the descriptor before the install goes on (not for JAR-only or silent installs). */
    public void showDescriptor(DescriptorAttributes attributes) {
    }

    /** Asks the user to confirm the install (not for silent installs). */
    public void confirmInstall(InstallRequest request) {
    }

    /** Whether an update from another origin keeps the suite's record stores. */
    public boolean keepSuiteData() {
        return false;
    }

    /** The folder that receives a new suite; null cancels the install. */
    public SelectorNode chooseFolder() {
        return null;
    }

    /** The install was cancelled. */
    public void cancelled() {
    }

    /** The exit key was pressed during the install. */
    public void exitKeyPressed() {
    }

    /**
     * Progress of a download, copy or compile in percent; false asks to stop (the compile
     * stops before its next class).
     */
    public boolean setProgress(int percent) {
        return true;
    }

    /** At the start of each compile pass: an alert on show gives way (none is shown here). */
    public void dismissAlert(int code) {
    }

    /** The text of the next phase (266 compiling, 267 repacking). */
    public boolean setProgressText(int textId, boolean show) {
        return true;
    }
}
