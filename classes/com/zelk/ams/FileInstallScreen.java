/*
 * Install from a file: searches the device's store for descriptors and archives, lists them by
 * name, shows a chosen file's attributes, and installs it through the install screens with a
 * request that reads the files in place of a download.
 */
package com.zelk.ams;

import com.zelk.io.JarLookup;
import com.zelk.io.NativeFile;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.Spacer;

public final class FileInstallScreen implements CommandListener {
    /** The commands, made once at first use: the texts are not read while the image starts. */
    private static Command installCommand;
    private static Command infoCommand;
    private static Command backCommand;

    final Manager manager;
    final Display display;
    final Displayable previous;
    String directory;
    public final List list;
    Vector entries;
    boolean searchDone;
    final Gauge gauge;

    /** Makes the commands when they are not made yet. */
    private static synchronized void makeCommands() {
        if (installCommand == null) {
            installCommand = AmsText.command(226, 8, Command.ITEM, 1);
            infoCommand = AmsText.command(238, 21, Command.ITEM, 1);
            backCommand = AmsText.command(222, 4, Command.CANCEL, 99);
        }
    }

    /** Install the chosen file. */
    public static Command installCommand() {
        makeCommands();
        return installCommand;
    }

    /** The chosen file's information. */
    public static Command infoCommand() {
        makeCommands();
        return infoCommand;
    }

    /** Back to the list or the manager. */
    public static Command backCommand() {
        makeCommands();
        return backCommand;
    }

    /** One file the search found. */
    public static final class FileEntry {
        public final String displayName;
        public final String leafName;
        public final String path;
        public final String extension;
        public final String dir;
        public final boolean isJad;

        /** The fields of a listed path ('/' separators). */
        public FileEntry(String path) {
            this.path = path;
            leafName = SuiteFiles.fileName(path);
            extension = SuiteFiles.extension(leafName);
            int dot = leafName.lastIndexOf('.');
            displayName = dot >= 0 ? leafName.substring(0, dot) : leafName;
            String d = SuiteFiles.dirName(path);
            dir = d.endsWith("/") ? d : d + "/";
            isJad = extension.equalsIgnoreCase(".jad");
        }

        public String toString() {
            return "path=" + path + " displayName=" + displayName + " leafName=" + leafName + " dir=" + dir
                    + " isJad=" + (isJad ? "true" : "false");
        }
    }

    /** Shows the search form over the manager's screen and starts the search. */
    public FileInstallScreen(Manager manager, boolean unused) {
        this.manager = manager;
        display = manager.display;
        previous = display.getCurrent();
        list = new List(AmsText.get(723), List.IMPLICIT);
        Form f = new Form(AmsText.get(721));
        f.append(new ImageItem(null, ImageRegistry.getImage("_dt_8.png"), 0x303, null));
        gauge = new Gauge(null, false, 100, 0);
        f.append(gauge);
        f.append(new Spacer(0, 5));
        f.append(AmsText.get(722));
        display.setCurrent(f);
        new Thread() {
            public void run() {
                animate();
            }
        }.start();
        new Thread() {
            public void run() {
                search();
            }
        }.start();
    }

    /** Moves the gauge until the search is done. */
    void animate() {
        int v = 0;
        while (!isSearchDone()) {
            try {
                Thread.sleep(150);
            } catch (InterruptedException e) {
                // the next step comes sooner
            }
            gauge.setValue(Math.min(v, 100));
            v = 2 * v + 15;
        }
        gauge.setValue(100);
    }

    private synchronized boolean isSearchDone() {
        return searchDone;
    }

    /** Lists the files the installer finds, then shows the list (or that there is none). */
    void search() {
        try {
            Thread.sleep(300);
        } catch (InterruptedException e) {
            // search at once
        }
        if (entries == null) {
            entries = Installer.listInstallableFiles();
        }
        // Read by whoever drives the install screen from outside (scripts, test runners): the list is about to fill.
        System.out.println("setupListFromInstallFiles 1");
        for (int i = 0; entries != null && i < entries.size(); i++) {
            list.append(((FileEntry) entries.elementAt(i)).displayName, null);
        }
        synchronized (this) {
            searchDone = true;
        }
        showList();
    }

    /** The list of files, or the error that there is none before the manager's screen. */
    void showList() {
        if (list.size() > 0) {
            list.addCommand(installCommand());
            list.addCommand(backCommand());
            list.addCommand(infoCommand());
            list.setCommandListener(this);
            display.setCurrent(list);
            return;
        }
        Alert a = new Alert(AmsText.get(49), AmsText.get(281), null, AlertType.ERROR);
        a.setTimeout(Alert.FOREVER);
        display.setCurrent(a, previous);
    }

    public void commandAction(Command c, Displayable d) {
        if (c == null) {
            return;
        }
        if (c == backCommand()) {
            display.setCurrent(d == null || d == list ? previous : list);
            return;
        }
        if (d == null || entries == null || list.getSelectedIndex() < 0 || list.getSelectedIndex() >= entries.size()) {
            return;
        }
        FileEntry e = (FileEntry) entries.elementAt(list.getSelectedIndex());
        directory = e.dir;
        if (c == installCommand() || c == List.SELECT_COMMAND) {
            LocalInstallRequest r = new LocalInstallRequest(directory, directory + e.leafName, false,
                    InstallRequest.ORIGIN_LOCAL_FILE);
            AmsScreens.startInstall(manager, display, e.leafName, r, false);
        } else if (c == infoCommand()) {
            showInfo(e.leafName);
        }
    }

    /** The attributes of the file name in directory, or the error that it cannot be read. */
    void showInfo(String name) {
        String path = directory + name;
        DescriptorAttributes a = new DescriptorAttributes(true);
        try {
            String size;
            if (path.toLowerCase().endsWith(".jad")) {
                InputStream in = SuiteFiles.openInput(path);
                try {
                    a.parseJad(in, "UTF-8");
                } finally {
                    SuiteFiles.closeQuietly(in);
                }
                size = a.get("MIDlet-Jar-Size");
                if (size != null) {
                    try {
                        size = String.valueOf((Long.parseLong(size.trim()) + 1023) / 1024);
                    } catch (NumberFormatException e) {
                        // shown as written
                    }
                }
            } else {
                byte[] m = JarLookup.readEntryFromFile(path, "META-INF/MANIFEST.MF", false);
                if (m == null) {
                    throw new InvalidJadException(InvalidJadException.CORRUPT_JAR);
                }
                a.parseManifest(new ByteArrayInputStream(m));
                size = String.valueOf((NativeFile.fileSize(path) + 1023L) / 1024);
            }
            display.setCurrent(infoForm(name, a, size));
        } catch (InvalidJadException e) {
            infoError(e.userMessage(name, null, true));
        } catch (IOException e) {
            infoError(e.getMessage());
        }
    }

    /** The information form of a file's attributes. */
    Form infoForm(String name, DescriptorAttributes a, String size) {
        Form f = new Form(AmsText.get(50) + ": " + name);
        f.append(AmsText.get(282) + ": " + a.get("MIDlet-Name") + "\n");
        f.append(AmsText.get(51) + ": " + size + "K\n");
        f.append(AmsText.get(52) + ": " + a.get("MIDlet-Version") + "\n");
        f.append(AmsText.get(53) + ": " + a.get("MIDlet-Vendor") + "\n");
        String conf = a.get("MicroEdition-Configuration");
        String prof = a.get("MicroEdition-Profile");
        if (conf != null && prof != null) {
            f.append(conf + ", " + prof + "\n");
        }
        if (a.get("MIDlet-1") != null) {
            f.append(AmsText.get(56) + ":\n");
            for (int i = 1; a.get("MIDlet-" + i) != null; i++) {
                String v = a.get("MIDlet-" + i);
                int comma = v.indexOf(',');
                f.append(" " + (comma > 0 ? v.substring(0, comma) : v) + "\n");
            }
        }
        f.addCommand(backCommand());
        f.setCommandListener(this);
        return f;
    }

    /** The error of an unreadable file, before the list. */
    private void infoError(String reason) {
        Alert a = new Alert(AmsText.get(49), AmsText.get(21) + reason, null, AlertType.ERROR);
        a.setTimeout(Alert.FOREVER);
        display.setCurrent(a, list);
    }
}
