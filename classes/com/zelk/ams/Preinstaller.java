/*
 * Installs every descriptor of the preinstall folder silently, one after the other, on a
 * thread of its own, showing only a form with two gauges (the folder and the suite being
 * installed) and a cancel command. The suites it installs are marked preinstalled and cannot
 * be removed by the user. A folder whose first listed descriptor is installed already counts
 * as done and is skipped as a whole; a later descriptor already installed is skipped alone.
 * The first suite that fails ends the run with an error alert naming it; the suites before
 * it stay installed.
 */
package com.zelk.ams;

import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;

import com.zelk.io.NativeFile;
import com.zelk.net.PlatformHooks;
import com.zelk.net.PlatformRequests;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.StringItem;

public class Preinstaller extends InstallCallbacks implements Runnable, CommandListener {
    /** LEFT with the MIDP 2 layout bit: the layout of the progress form's items. */
    static final int ITEM_LAYOUT = Item.LAYOUT_2 | Item.LAYOUT_LEFT;
    /** Centred horizontally and vertically: the layout of the stopping note. */
    static final int NOTE_LAYOUT = Item.LAYOUT_CENTER | Item.LAYOUT_VCENTER;

    Display display;
    Installer installer;
    /** The gauge of the suite being installed. */
    Gauge suiteGauge;
    /** Set once by the user's cancel; never cleared. */
    volatile boolean cancelled;
    Manager manager;
    /** The form with the two gauges (null before the run shows it). */
    Form progressForm;
    /** The gauge of the whole folder. */
    Gauge folderGauge;

    /** A preinstaller for the manager's run, showing its screens on display. */
    public Preinstaller(Manager manager, Display display) {
        this.manager = manager;
        this.display = display;
        this.installer = Installer.getInstaller();
    }

    // ---- the run ----

    /** The whole preinstallation. */
    public void run() {
        AmsCommandLine st = Manager.state();
        Vector jads = descriptorsOf(st.preinstallDir);
        boolean exitAfter = !st.manage;
        if (jads.isEmpty() || isInstalled((String) jads.elementAt(jads.size() - 1))) {
            AmsPlatform.nativeRequest(PlatformHooks.PREINSTALL, PlatformHooks.DONE);
            if (exitAfter) {
                manager.exitManager();
            } else {
                manager.showMain();
            }
            return;
        }
        showProgressForm(jads.size());
        st.select = true;
        if (!st.dontDelete) {
            installer.removeAllPreinstalled();
        }
        manager.installing = true;
        String failedPath = null;
        Exception failure = null;
        for (int i = 0; i < jads.size() && !cancelled && failure == null; i++) {
            String path = (String) jads.elementAt(i);
            suiteGauge.setValue(0);
            folderGauge.setValue(i + 1);
            if (isInstalled(path)) {
                continue;
            }
            failure = installOne(st, path);
            failedPath = path;
        }
        if (failure != null && !cancelled) {
            String message = failure instanceof InvalidJadException
                    ? ((InvalidJadException) failure).userMessage("MIDlet", failedPath, true)
                    : "49: " + failure.toString();
            Alert a = manager.showAlert(message, false, null);
            if (exitAfter) {
                a.setCommandListener(this);
            } else {
                manager.showFolder(SelectorStream.root);
            }
            PlatformRequests.nativeRequest(PlatformHooks.PREINSTALL, PlatformHooks.PREINSTALL_FAILED, message);
            return;
        }
        AmsPlatform.nativeRequest(PlatformHooks.PREINSTALL,
                cancelled ? PlatformHooks.PREINSTALL_CANCELLED : PlatformHooks.DONE);
        if (exitAfter) {
            manager.exitManager();
        } else {
            manager.showFolder(SelectorStream.root);
            manager.showMain();
        }
    }

    /**
     * Installs the suite of one descriptor; the failure that ends the run (a warning left
     * pending, an IOException), or null when it installed or was cancelled.
     */
    private Exception installOne(AmsCommandLine st, String path) {
        String dir = folderOf(path);
        LocalInstallRequest r = new LocalInstallRequest(dir, path, true, InstallRequest.ORIGIN_PREINSTALL);
        r.callbacks = this;
        r.hidden = st.hidden;
        try {
            if (installer.runInstall(r)) {
                return null;
            }
            installer.cleanUp(r);
            return r.pendingWarning;
        } catch (IOException e) {
            installer.cleanUp(r);
            return e;
        } catch (RuntimeException e) {
            // a fault of one suite ends the run like a refusal, never the preinstaller's thread
            installer.cleanUp(r);
            return e;
        }
    }

    /**
     * The descriptors of the folder: every listed path ending ".jad" (in any case), in
     * reverse listing order, so the last element is the one listed first.
     */
    static Vector descriptorsOf(String dir) {
        Vector jads = new Vector();
        if (dir == null || dir.length() == 0) {
            return jads;
        }
        Vector listed = SuiteFiles.list(dir.endsWith("/") ? dir : dir + "/");
        for (int i = listed.size() - 1; i >= 0; i--) {
            String p = (String) listed.elementAt(i);
            if (p.toLowerCase().endsWith(".jad")) {
                jads.addElement(p);
            }
        }
        return jads;
    }

    /** Whether dir (with or without its trailing separator) names a folder of the device. */
    static boolean isFolder(String dir) {
        if (dir == null || dir.length() == 0) {
            return false;
        }
        char last = dir.charAt(dir.length() - 1);
        String bare = last == '/' || last == '\\' ? dir.substring(0, dir.length() - 1) : dir;
        return bare.length() > 0 && NativeFile.getType(bare) == 2;
    }

    /** The folder of a path with its trailing '/' ("" when it has none). */
    static String folderOf(String path) {
        return path.substring(0, path.lastIndexOf('/') + 1);
    }

    /**
     * Whether a suite of the descriptor's vendor and name is installed; a descriptor that
     * cannot be read or parsed is not, so the installer reports its fault.
     */
    public boolean isInstalled(String jadPath) {
        InputStream in = null;
        try {
            in = SuiteFiles.openInput(jadPath);
            DescriptorAttributes a = new DescriptorAttributes(true);
            a.parseJad(in, "UTF-8");
            String vendor = a.get("MIDlet-Vendor");
            String name = a.get("MIDlet-Name");
            return vendor != null && name != null && SelectorStream.findSuiteByVendorAndName(vendor, name) != null;
        } catch (IOException e) {
            return false;
        } finally {
            if (in != null) {
                SuiteFiles.closeQuietly(in);
            }
        }
    }

    // ---- screens ----

    /** The progress form: a heading, the folder's gauge and the suite's gauge. */
    private void showProgressForm(int count) {
        Form f = new Form(AmsText.get(42));
        StringItem heading = new StringItem(AmsText.get(43), "");
        folderGauge = new Gauge(AmsText.get(274), false, count, 0);
        suiteGauge = new Gauge(AmsText.get(275), false, 100, 0);
        heading.setLayout(ITEM_LAYOUT);
        folderGauge.setLayout(ITEM_LAYOUT);
        suiteGauge.setLayout(ITEM_LAYOUT);
        f.append(heading);
        f.append(folderGauge);
        f.append(suiteGauge);
        f.addCommand(manager.cancelCommand);
        f.setCommandListener(this);
        progressForm = f;
        // from the moment the form shows, the exit key cancels: without the flag the manager
        // would take the key for its own list, and a second press would end the manager while
        // this thread installs on
        manager.installing = true;
        display.setCurrent(f);
        // The installs keep this thread busy from here on, and the switch happens on the event
        // thread: give the form a moment to show, so the progress is seen from the first suite.
        for (int waited = 0; !f.isShown() && waited < 3000; waited += 20) {
            try {
                Thread.sleep(20);
            } catch (InterruptedException e) {
                break;
            }
        }
    }

    /** Cancel stops the run at the installer's next test; dismissing the error alert ends the manager. */
    public void commandAction(Command c, Displayable d) {
        if (c == manager.cancelCommand) {
            cancelled = true;
            installer.cancel();
            Form f = new Form(AmsText.get(42));
            StringItem note = new StringItem(null, AmsText.get(408));
            note.setLayout(NOTE_LAYOUT);
            f.append(note);
            display.setCurrent(f);
        } else if (c == Alert.DISMISS_COMMAND) {
            manager.exitManager();
        }
    }

    // ---- installer callbacks ----

    /** New suites go to the root of the selector. */
    public SelectorNode chooseFolder() {
        return SelectorStream.root;
    }

    /** The exit key cancels like the cancel command. */
    public void exitKeyPressed() {
        commandAction(manager.cancelCommand, null);
    }

    /** The suite's gauge; false once the user cancelled. */
    public boolean setProgress(int percent) {
        if (suiteGauge != null) {
            suiteGauge.setValue(percent);
        }
        return !cancelled;
    }

    /** The suite gauge's label names the phase. */
    public boolean setProgressText(int textId, boolean show) {
        if (suiteGauge != null) {
            suiteGauge.setLabel(AmsText.get(textId));
        }
        return true;
    }
}
