/*
 * The small services the application manager's screens take from the platform: the singleton,
 * the start services (image sources, the manager's own images, HTTP for the installer), the
 * start screens' images and timing, HTTP connections, the porting-hook requests, the forms and
 * lists the manager makes, the display order of selector nodes, the object lists, and the
 * uncaught-exception sink of the task run wrapper.
 */
package com.zelk.ams;

import java.io.DataOutputStream;
import java.io.IOException;
import javax.microedition.io.HttpConnection;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.List;

import com.zelk.midp.lcdui.ItemCommandsList;
import com.zelk.net.PlatformRequests;
import com.zelk.system.DeviceProperties;
import com.zelk.system.LocalizedStrings;
import com.zelk.system.ObjectList;

public abstract class AmsPlatform implements UncaughtExceptionListener {
    /**
     * The kinds of start and end screens: the start of a run, the end of a run, the launch of
     * a MIDlet run directly (with "-select" set, and without), the end of such a run.
     */
    public static final int SCREEN_RUN_START = 1;
    public static final int SCREEN_RUN_END = 2;
    public static final int SCREEN_LAUNCH_SELECTED = 4;
    public static final int SCREEN_LAUNCH = 8;
    public static final int SCREEN_DIRECT_RUN_END = 16;

    /** The singleton, stored by the constructor. */
    protected static AmsPlatform instance;

    /** Stores this object as the singleton. */
    protected AmsPlatform() {
        instance = this;
    }

    /** The singleton; a DefaultAmsPlatform is made on the first call. */
    public static synchronized AmsPlatform getInstance() {
        if (instance == null) {
            new DefaultAmsPlatform();
        }
        return instance;
    }

    /**
     * The start services, before any screen exists: the manager's images put into the base
     * directory where missing, the file image source, the localized texts, the device
     * property hook and the installer's HTTP link.
     */
    public static void initServices() {
        installImages();
        FileImageSource.install();
        LocalizedStrings.getInstance();
        try {
            DeviceProperties.installPropertyHook();
        } catch (RuntimeException e) {
            // the device properties stay at their defaults
        }
        HttpConnectionLink.install();
    }

    /**
     * Writes each of the manager's own images that the base directory lacks (through the
     * atomic replace, so a kill leaves the file whole or absent); the number written. A file
     * that cannot be written is skipped: that image is then not shown.
     */
    public static int installImages() {
        int written = 0;
        try {
            // a fresh device has no storage directory yet: without it no picture is written
            SuiteFiles.makeBaseDirectory();
        } catch (IOException e) {
            return 0;
        }
        for (int i = 0; i < ManagerImageData.NAMES.length; i++) {
            String path = SuiteFiles.suiteStoragePath(ManagerImageData.NAMES[i]);
            if (SuiteFiles.exists(path)) {
                continue;
            }
            final String data = ManagerImageData.data(i);
            try {
                SuiteFiles.writeAtomically(path, new SuiteFiles.Writer() {
                    public void writeTo(DataOutputStream out) throws IOException {
                        for (int k = 0; k < data.length(); k++) {
                            out.write(data.charAt(k));
                        }
                    }
                });
                written++;
            } catch (IOException e) {
                // shown without that image
            }
        }
        return written;
    }

    /** The names of the manager's own images. */
    public static String[] ownImageNames() {
        String[] copy = new String[ManagerImageData.NAMES.length];
        System.arraycopy(ManagerImageData.NAMES, 0, copy, 0, copy.length);
        return copy;
    }

    /** Width and height of own image i (ownImageNames order). */
    public static int ownImageSize(int i, boolean height) {
        return ManagerImageData.SIZES[2 * i + (height ? 1 : 0)];
    }

    /** The image of a start or end screen of the given kind, or null. */
    public static Image startScreenImage(int kind) {
        return ImageRegistry.getImage(startScreenImageName(kind));
    }

    /**
     * An HTTP connection for url in the given Connector mode (the installer's downloads and
     * reports): IOException for a name that is not http or https, or that cannot open.
     */
    public static HttpConnection openHttp(String url, int mode) throws IOException {
        return HttpConnectionLink.openHttp(url, (mode & 2) != 0);
    }

    /** Tells the porting hook a code and subcode with no object. */
    public static void nativeRequest(int code, int subcode) {
        PlatformRequests.nativeRequest(code, subcode, null);
    }

    /** A new form with the title. */
    public static Form newForm(String title) {
        return new Form(title);
    }

    /** Appends the text to the form as a string item. */
    public static void appendText(Form form, String text) {
        form.append(text);
    }

    /** An implicit list with item commands and the title. */
    public static ItemCommandsList newItemCommandsList(String title) {
        ItemCommandsList l = new ItemCommandsList("", List.IMPLICIT);
        l.setTitle(title);
        return l;
    }

    /** The image file of a start or end screen of the given kind. */
    public static String startScreenImageName(int kind) {
        switch (kind) {
            case SCREEN_RUN_START:
            case SCREEN_LAUNCH:
                return "_logo_8.png";
            case SCREEN_RUN_END:
            case SCREEN_DIRECT_RUN_END:
                return "_end_ams_8.png";
            case SCREEN_LAUNCH_SELECTED:
                return "_start_8.png";
            default:
                return "_ack_8.png";
        }
    }

    /** Milliseconds a start screen of the given kind stays: 500 for the run start and a launch, else 0. */
    public static int startScreenTime(int kind) {
        return kind == SCREEN_RUN_START || kind == SCREEN_LAUNCH ? 500 : 0;
    }

    /** Whether start screens are shown: not during a test-runner run. */
    public static boolean startScreensEnabled() {
        AmsCommandLine st = Main.commandState;
        return st == null || st.tckUrl == null;
    }

    /** Whether the user may dismiss a start screen of the given kind (not a launch). */
    public static boolean startScreenDismissible(int kind) {
        return kind != SCREEN_LAUNCH;
    }

    /**
     * Called instead of a task body while this object is the VM's run wrapper, and by the
     * uncaught-exception lists: serialises its callers and does nothing with the argument.
     */
    public void onUncaughtException(Object error) {
        synchronized (this) {
            // nothing: the exception is neither printed nor rethrown
        }
    }

    /** The display order of selector nodes (negative when a comes first). */
    public static int compareNodes(SelectorNode a, SelectorNode b) {
        boolean aPreFolder = a.kind == SelectorNode.FOLDER && a.preinstalled;
        boolean bPreFolder = b.kind == SelectorNode.FOLDER && b.preinstalled;
        if (aPreFolder && !b.preinstalled) {
            return -1;
        }
        if (bPreFolder && !a.preinstalled) {
            return 1;
        }
        boolean aFolder = a.kind == SelectorNode.FOLDER;
        boolean bFolder = b.kind == SelectorNode.FOLDER;
        if (aFolder && !bFolder) {
            return -1;
        }
        if (bFolder && !aFolder) {
            return 1;
        }
        if (a.kind == SelectorNode.MIDLET && a.parent == b) {
            return 1;
        }
        if (b.kind == SelectorNode.MIDLET && b.parent == a) {
            return -1;
        }
        String an = a.name;
        String bn = b.name;
        boolean sameSuite = a.kind == SelectorNode.MIDLET && b.kind == SelectorNode.MIDLET && a.parent == b.parent;
        if (!sameSuite) {
            if (a.kind == SelectorNode.MIDLET && a.parent != null) {
                an = a.parent.name;
            }
            if (b.kind == SelectorNode.MIDLET && b.parent != null) {
                bn = b.parent.name;
            }
        }
        an = an == null ? "" : an.toLowerCase();
        bn = bn == null ? "" : bn.toLowerCase();
        return an.compareTo(bn);
    }

    /** An ObjectList of capacity 10 that doubles when full. */
    public static ObjectList newObjectList() {
        return new ObjectList(10, 0);
    }
}
