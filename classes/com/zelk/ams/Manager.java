/*
 * The manager MIDlet: the list of one folder of the selector tree (folders first, a suite's
 * MIDlets indented after it, icons read from the suites' JARs by a thread of their own), its
 * commands, launching (recorded in the command state; the next run of the Java side starts the
 * MIDlet and the one after shows this folder again with the same entry selected), the
 * selection mode, the suite information form, the about box and the exit key. The changes of
 * the tree and their dialogs are in ManagerDialogs; the tree changes themselves go through
 * NodeOperations, which saves each one at once or leaves the tree as it was.
 */
package com.zelk.ams;

import com.zelk.midp.lcdui.ItemCommandsList;
import com.zelk.net.PlatformHooks;
import com.zelk.net.PlatformRequests;
import com.zelk.system.AttributeList;
import com.zelk.system.ObjectList;
import java.util.Vector;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.StringItem;
import javax.microedition.midlet.MIDlet;

public class Manager extends MIDlet implements Runnable, CommandListener {
    /** The running manager, or null. */
    public static Manager instance;
    /** Group of each native menu entry, in table order. */
    static final int[] menuGroups = {1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 0, 0, 0, 0, 0};
    /** Whether a separator follows each native menu entry. */
    static final boolean[] menuFlags = {true, false, false, false, true, false, false, false, false, false, false,
        false, false, true, false};
    /** The timeout of every alert the manager builds: until dismissed. */
    static final int alertTimeout = Alert.FOREVER;
    /** The character pair that makes the native list indent an element by 16 pixels. */
    static final String INDENT = "\u0007\u0010";
    /** Item-command mask bits: suites and MIDlets, preinstalled suites, folders. */
    static final int ON_SUITES = 1;
    static final int ON_PREINSTALLED = 2;
    static final int ON_FOLDERS = 4;

    /** The results of openBrowser. */
    static final int BROWSER_STARTED = 0;
    static final int BROWSER_NOT_SET = 1;
    static final int BROWSER_FAILED = -1;

    /** Set while the install screens own the display. */
    boolean installing;
    Image suiteIcon;
    Image singleIcon;
    Image folderIcon;
    SelectorNode currentFolder;
    ItemCommandsList mainList;
    ObjectList suiteItemCommands;
    ObjectList preinstalledItemCommands;
    ObjectList folderItemCommands;
    ObjectList scratchCommands;
    ObjectList screenCommands;
    Display display;
    int entryCount;
    boolean iconsPending;
    boolean paused;
    SelectorNode[] entries = new SelectorNode[0];
    SelectorNode target;
    SelectorNode lastLaunched;
    InstallRequest installRequest;
    /** The preinstaller of a run with command 11, or null. */
    Preinstaller preinstaller;
    final Command[] nativeMenu;

    public final Command openCommand;
    public final Command openFolderCommand;
    public final Command infoCommand;
    public final Command deleteCommand;
    public Command deleteAllCommand;
    public final Command deleteAllMenuCommand;
    public final Command updateCommand;
    public final Command permissionsCommand;
    public final Command renameCommand;
    public final Command moveCommand;
    public final Command newFolderCommand;
    public final Command installFileCommand;
    public final Command certificatesCommand;
    public final Command browseCommand;
    public final Command tckRunnerCommand;
    public final Command aboutCommand;
    public final Command exitCommand;
    public final Command backCommand;
    public final Command cancelCommand;
    public final Command renameOkCommand;
    public final Command nameOkCommand;
    public final Command chooseOkCommand;
    public final Command deleteOkCommand;
    public final Command deleteAllOkCommand;
    public final Command backToListCommand;

    /** The dialogs and choosers that change the tree. */
    final ManagerDialogs dialogs;

    /** The commands, the lists, the Display and the folder the command state names. */
    public Manager() {
        suiteItemCommands = new ObjectList(10, 0);
        preinstalledItemCommands = new ObjectList(10, 0);
        folderItemCommands = new ObjectList(10, 0);
        scratchCommands = new ObjectList(10, 0);
        screenCommands = new ObjectList(10, 0);
        openCommand = AmsText.command(234, 17, Command.SCREEN, 10);
        openFolderCommand = AmsText.command(65, 65, Command.ITEM, 10);
        infoCommand = AmsText.command(238, 21, Command.ITEM, 20);
        deleteCommand = AmsText.command(239, 22, Command.ITEM, 30);
        deleteAllMenuCommand = AmsText.command(259, 256, Command.SCREEN, 30);
        deleteAllCommand = deleteAllMenuCommand;
        updateCommand = AmsText.command(240, 23, Command.ITEM, 40);
        permissionsCommand = AmsText.command(241, 24, Command.ITEM, 50);
        renameCommand = AmsText.command(242, 25, Command.ITEM, 60);
        moveCommand = AmsText.command(248, 34, Command.SCREEN, 10);
        newFolderCommand = AmsText.command(31, 30, Command.SCREEN, 10);
        installFileCommand = AmsText.command(249, 46, Command.SCREEN, 10);
        certificatesCommand = AmsText.command(320, 321, Command.SCREEN, 50);
        browseCommand = AmsText.command(115, 115, Command.SCREEN, 666666);
        tckRunnerCommand = new Command("TCK Runner", Command.SCREEN, 100);
        aboutCommand = AmsText.command(220, 2, Command.SCREEN, 666);
        exitCommand = AmsText.command(221, 3, Command.EXIT, 990);
        backCommand = AmsText.command(218, 32, Command.SCREEN, 5);
        cancelCommand = AmsText.command(4, 4, Command.CANCEL, 10);
        renameOkCommand = AmsText.command(219, 1, Command.OK, 10);
        nameOkCommand = AmsText.command(277, 276, Command.OK, 10);
        chooseOkCommand = AmsText.command(227, 9, Command.OK, 1);
        deleteOkCommand = AmsText.command(239, 22, Command.OK, 10);
        deleteAllOkCommand = AmsText.command(259, 256, Command.SCREEN, 10);
        backToListCommand = AmsText.command(227, 9, Command.OK, 10);
        nativeMenu = new Command[] {openFolderCommand, deleteCommand, updateCommand, renameCommand, moveCommand,
            permissionsCommand, infoCommand, browseCommand, installFileCommand, openCommand, newFolderCommand,
            deleteAllMenuCommand, certificatesCommand, aboutCommand, exitCommand};
        display = Display.getDisplay(this);
        AmsCommandLine st = Main.commandState;
        currentFolder = st != null && st.viewFolder != null ? st.viewFolder : SelectorStream.root;
        dialogs = new ManagerDialogs(this);
    }

    /** The command state of this run (a fresh one outside a run). */
    static AmsCommandLine state() {
        if (Main.commandState == null) {
            Main.commandState = new AmsCommandLine();
        }
        return Main.commandState;
    }

    // ---- lifecycle ----

    protected void startApp() {
        instance = this;
        if (paused) {
            paused = false;
            return;
        }
        AmsCommandLine st = state();
        if (st.managerMessage != null) {
            Scheduler.showAlert(AmsText.get(49), st.managerMessage);
            st.managerMessage = null;
        }
        if (st.command == AmsCommandLine.MANAGER_INSTEAD) {
            st.select = true;
            SelectorNode suite = st.storageName == null ? null : SelectorStream.selectorFindSuite(st.storageName);
            if (suite != null) {
                showFolder(suite);
                showMain();
                return;
            }
            showFolder(currentFolder);
            Alert a = new Alert(AmsText.get(49), AmsText.get(264, new String[] {String.valueOf(st.storageName)}),
                    ImageRegistry.getImage("_dukeok_8.png"), AlertType.ERROR);
            a.setTimeout(alertTimeout);
            display.setCurrent(a, mainList);
            return;
        }
        if (st.command == AmsCommandLine.SELECT && SelectorStream.listSuites(null).isEmpty()) {
            AmsPlatform.nativeRequest(PlatformHooks.SELECTION, PlatformHooks.SELECTION_NONE);
            st.status = 0;
            exitManager();
            return;
        }
        showFolder(currentFolder);
        restoreSelection();
        switch (st.command) {
            case AmsCommandLine.INSTALL_RUN:
            case AmsCommandLine.MANAGER_INSTALL:
            case AmsCommandLine.MANAGER_SILENT_INSTALL:
                st.select = true;
                if (st.url != null && (st.url.endsWith(".html") || st.url.endsWith(".wml") || st.url.endsWith("/"))) {
                    browse(st.url);
                    break;
                }
                installRequest = new InstallRequest(st.url, st.force, InstallRequest.ORIGIN_COMMAND);
                fromCommandState(st);
                break;
            case AmsCommandLine.MANAGER_LOCAL_INSTALL:
                st.select = true;
                installRequest = new InstallRequest(st.descriptor != null ? st.descriptor : st.jarPath, st.force,
                        InstallRequest.ORIGIN_COMMAND);
                installRequest.jarUrl = st.jarPath;
                st.descriptor = null;
                fromCommandState(st);
                break;
            case AmsCommandLine.MANAGER_PREINSTALL:
                preinstaller = new Preinstaller(this, display);
                new Thread(preinstaller).start();
                break;
            default:
                showMain();
                break;
        }
    }

    /** Copies the command state's install options into installRequest and starts it. */
    private void fromCommandState(AmsCommandLine st) {
        InstallRequest r = installRequest;
        r.hidden = st.hidden;
        r.measureMemory = st.measureMemory;
        r.userName = st.userName;
        r.password = st.password;
        if (st.jarPath != null) {
            r.jarUrl = st.jarPath;
            st.jarPath = null;
        }
        if (st.originalJadUrl != null) {
            r.originalJadUrl = st.originalJadUrl;
        }
        AmsScreens.startInstall(this, display, "MIDlet", r, false);
    }

    /** Lists the suites and pages a web page links to (its loading form first). */
    public DownloadPageBrowser browse(String url) {
        markManaging();
        return DownloadPageBrowser.browse(this, url);
    }

    /** The installer's folder question: blocks until the user chose (null: cancelled). */
    public SelectorNode chooseFolder(SelectorNode base) {
        return dialogs.chooseFolder(base);
    }

    protected void pauseApp() {
        paused = true;
    }

    protected void destroyApp(boolean unconditional) {
        if (instance == this) {
            instance = null;
        }
    }

    // ---- the main list ----

    /** Rebuilds the main list for folder (a suite in mode 15); does not show it. */
    public synchronized void showFolder(SelectorNode folder) {
        AmsCommandLine st = state();
        currentFolder = folder;
        iconsPending = false;
        entryCount = 0;
        setupNativeMenu();
        String title = AmsText.get(92);
        if (folder.kind == SelectorNode.SUITE || (folder.kind == SelectorNode.FOLDER && folder.parent != null)) {
            title = folder.name;
        }
        mainList = AmsPlatform.newItemCommandsList(title);
        suiteItemCommands.removeAllElements();
        preinstalledItemCommands.removeAllElements();
        folderItemCommands.removeAllElements();
        screenCommands.removeAllElements();
        boolean modifiable = folder.modifiableContent;
        if (st.command != AmsCommandLine.SELECT && st.command != AmsCommandLine.MANAGER_INSTEAD) {
            if (folder.firstChild != null) {
                itemCommand(infoCommand, ON_SUITES | ON_PREINSTALLED);
                if (modifiable) {
                    itemCommand(deleteCommand, ON_SUITES | ON_FOLDERS);
                    itemCommand(updateCommand, ON_SUITES | ON_PREINSTALLED);
                }
                itemCommand(permissionsCommand, ON_SUITES | ON_PREINSTALLED);
                screenCommands.addElement(renameCommand);
                if (modifiable) {
                    deleteAllCommand = AmsText.command(259, 256, Command.ITEM, 30);
                    itemCommand(deleteAllCommand, ON_SUITES | ON_FOLDERS);
                    itemCommand(moveCommand, ON_SUITES | ON_FOLDERS);
                }
            }
            screenCommands.addElement(certificatesCommand);
            screenCommands.addElement(installFileCommand);
            if (modifiable) {
                screenCommands.addElement(newFolderCommand);
            }
            screenCommands.addElement(aboutCommand);
            screenCommands.addElement(exitCommand);
            screenCommands.addElement(browseCommand);
            if (SelectorStream.tckRunnerEnabled) {
                screenCommands.addElement(tckRunnerCommand);
            }
        } else if (st.command == AmsCommandLine.SELECT) {
            screenCommands.addElement(cancelCommand);
        }
        if (folder.parent != null && folder.kind == SelectorNode.FOLDER) {
            screenCommands.addElement(backCommand);
        }
        ObjectList found = AmsPlatform.newObjectList();
        if (st.viewPreinstalled) {
            Vector all = SelectorStream.listSuites(null);
            for (int i = 0; i < all.size(); i++) {
                SelectorNode s = (SelectorNode) all.elementAt(i);
                if (s.preinstalled && !s.hidden) {
                    found.addElement(s);
                }
            }
        } else if (folder == SelectorStream.root) {
            collectEntries(found, folder);
            for (SelectorNode r = folder.next; r != null; r = r.next) {
                found.addElement(r);
            }
        } else {
            collectEntries(found, folder);
        }
        NodeSorter.sortNodesByName(found, null);
        entries = new SelectorNode[found.size()];
        found.copyInto(entries);
        entryCount = entries.length;
        for (int i = 0; i < entryCount; i++) {
            SelectorNode e = entries[i];
            if (!e.hidden) {
                addEntry(e, chooseIcon(e));
            }
        }
        for (int i = 0; i < screenCommands.size(); i++) {
            mainList.addCommand((Command) screenCommands.elementAt(i));
        }
        mainList.setCommandListener(this);
        if (iconsPending) {
            new Thread(this).start();
        }
        if (mainList.size() > 0) {
            mainList.setSelectedIndex(0, true);
        }
    }

    /** Puts c on the item-command lists its mask names. */
    private void itemCommand(Command c, int mask) {
        if ((mask & ON_SUITES) != 0) {
            suiteItemCommands.addElement(c);
        }
        if ((mask & ON_PREINSTALLED) != 0) {
            preinstalledItemCommands.addElement(c);
        }
        if ((mask & ON_FOLDERS) != 0) {
            folderItemCommands.addElement(c);
        }
    }

    /** The visible children of folder, each suite of several MIDlets followed by its MIDlets. */
    private static void collectEntries(ObjectList out, SelectorNode folder) {
        for (SelectorNode c = folder.firstChild; c != null; c = c.next) {
            if (c.hidden) {
                continue;
            }
            out.addElement(c);
            if (c.kind == SelectorNode.SUITE && c.childCount > 1) {
                for (SelectorNode m = c.firstChild; m != null; m = m.next) {
                    if (!m.hidden && m.kind == SelectorNode.MIDLET) {
                        out.addElement(m);
                    }
                }
            }
        }
    }

    /** The image an entry shows until its icon is loaded; notes entries that wait for one. */
    private Image chooseIcon(SelectorNode e) {
        if (e.kind == SelectorNode.FOLDER) {
            return folderIcon();
        }
        if (e.kind == SelectorNode.SUITE) {
            Image im = (Image) e.iconImage;
            if (e.icon == null || e.icon.length() == 0) {
                im = e.childCount == 1 ? singleIcon() : suiteIcon();
            }
            if (e.iconState == 1) {
                iconsPending = true;
            } else if (e.childCount == 1 && e.firstChild.iconState == 1) {
                e.icon = e.firstChild.icon;
                e.iconState = 1;
                iconsPending = true;
            } else if (e.childCount == 1 && e.firstChild.iconState == 2) {
                im = (Image) e.firstChild.iconImage;
            }
            return im;
        }
        if (e.iconState == 2) {
            return (Image) e.iconImage;
        }
        if (e.iconState == 1) {
            iconsPending = true;
        }
        return singleIcon();
    }

    /** The text of an entry's element: a MIDlet's is indented. */
    static String entryText(SelectorNode e) {
        return e.kind == SelectorNode.MIDLET ? INDENT + e.name : e.name;
    }

    /** Appends an entry's element with its commands. */
    private void addEntry(SelectorNode e, Image icon) {
        ObjectList kindCommands = e.kind == SelectorNode.FOLDER ? folderItemCommands
                : (isPreinstalled(e) ? preinstalledItemCommands : suiteItemCommands);
        scratchCommands.removeAllElements();
        kindCommands.copyTo(scratchCommands);
        scratchCommands.addElement(e.kind == SelectorNode.FOLDER ? openFolderCommand : openCommand);
        Command[] cs = new Command[scratchCommands.size()];
        scratchCommands.copyInto(cs);
        mainList.append(entryText(e), icon, cs);
    }

    /** Whether the entry belongs to a preinstalled suite. */
    private static boolean isPreinstalled(SelectorNode e) {
        SelectorNode s = e.kind == SelectorNode.MIDLET ? e.parent : e;
        return s != null && s.preinstalled;
    }

    /** The icon loader: reads each waiting entry's icon from its suite's JAR. */
    public synchronized void run() {
        InstalledSuite open = null;
        SelectorNode openNode = null;
        try {
            for (int i = 0; i < entryCount; i++) {
                SelectorNode e = entries[i];
                if (e.icon == null || e.icon.length() == 0 || e.iconState != 1) {
                    continue;
                }
                try {
                    SelectorNode suite = e.kind == SelectorNode.MIDLET ? e.parent : e;
                    if (suite != openNode) {
                        if (open != null) {
                            open.closeArchive();
                        }
                        open = new InstalledSuite(suite, null);
                        openNode = suite;
                        open.openArchive();
                    }
                    byte[] bytes = open.getResource(e.icon);
                    Image im = null;
                    if (bytes != null) {
                        try {
                            im = Image.createImage(bytes, 0, bytes.length);
                        } catch (IllegalArgumentException x) {
                            im = null;
                        }
                    }
                    if (im == null) {
                        im = singleIcon();
                    }
                    e.iconImage = im;
                    e.iconState = 2;
                    int at = elementOf(e);
                    if (at >= 0) {
                        mainList.set(at, entryText(e), im);
                    }
                } catch (RuntimeException x) {
                    // this entry keeps its image
                }
            }
        } finally {
            if (open != null) {
                open.closeArchive();
            }
        }
    }

    /** The folder the manager shows (or last showed). */
    public SelectorNode getCurrentFolder() {
        return currentFolder;
    }

    /** The list element showing entry e, or -1 (hidden entries have none). */
    int elementOf(SelectorNode e) {
        int element = 0;
        for (int i = 0; i < entryCount; i++) {
            if (entries[i].hidden) {
                continue;
            }
            if (entries[i] == e) {
                return element;
            }
            element++;
        }
        return -1;
    }

    /** The entry behind list element n, or null. */
    SelectorNode entryOfElement(int n) {
        if (n < 0) {
            return null;
        }
        int element = 0;
        for (int i = 0; i < entryCount; i++) {
            if (entries[i].hidden) {
                continue;
            }
            if (element == n) {
                return entries[i];
            }
            element++;
        }
        return null;
    }

    /** The entry of the selected element of the main list, or null. */
    SelectorNode selectedEntry() {
        return mainList == null ? null : entryOfElement(mainList.getSelectedIndex());
    }

    /** Selects the element of node, when it has one. */
    public void selectNode(SelectorNode node) {
        int at = elementOf(node);
        if (at >= 0) {
            mainList.setSelectedIndex(at, true);
        }
    }

    /** Rebuilds the list of the current folder. */
    public void refresh() {
        showFolder(currentFolder);
    }

    /** Hands the native soft-key menu its table; stops when entry 0 is already there. */
    void setupNativeMenu() {
        int g1 = 0;
        int g2 = 0;
        for (int i = 0; i < menuGroups.length; i++) {
            g1 += menuGroups[i] == 1 ? 1 : 0;
            g2 += menuGroups[i] == 2 ? 1 : 0;
        }
        setManagerMenu(nativeMenu.length, g1, g2);
        for (int i = 0; i < nativeMenu.length; i++) {
            Command c = nativeMenu[i];
            String label = c == null ? "" : c.getLabel();
            int priority = c == null ? 0 : c.getPriority();
            if (!setManagerMenuEntry(i, label, priority, menuGroups[i], menuFlags[i]) && i == 0) {
                break;
            }
        }
    }

    // ---- screens ----

    /** Shows the main list. */
    public void showMain() {
        markManaging();
        display.setCurrent(mainList);
    }

    /** Shows d with the manager as its listener. */
    public void show(Displayable d) {
        markManaging();
        d.setCommandListener(this);
        display.setCurrent(d);
    }

    /**
     * The install screens leave: later runs show the manager. Selection mode stays what it is,
     * or the entry the user picks would be launched instead of reported.
     */
    private void markManaging() {
        installing = false;
        AmsCommandLine st = state();
        if (!st.manage && st.command != AmsCommandLine.SELECT) {
            st.manage = true;
            st.command = AmsCommandLine.MANAGER;
        }
    }

    /** An information or error alert, in front of next or on its own until dismissed. */
    public Alert showAlert(String text, boolean info, Displayable next) {
        Alert a = new Alert(AmsText.get(info ? 424 : 49), text, null, info ? AlertType.INFO : AlertType.ERROR);
        a.setTimeout(alertTimeout);
        if (next != null) {
            markManaging();
            display.setCurrent(a, next);
        } else {
            show(a);
        }
        return a;
    }

    /** An error alert over the main list. */
    public void errorMessage(String text) {
        showAlert(text, false, null);
    }

    /** An alert about an exception, with the context it happened in; also printed. */
    public Alert errorAlert(Exception e, String context) {
        String text = context + "\n" + AmsText.get(49) + ": " + AmsText.get(82, new String[] {e.toString()});
        System.err.println(text);
        e.printStackTrace();
        Alert a = new Alert(AmsText.get(97), text, null, AlertType.ERROR);
        a.setTimeout(alertTimeout);
        return a;
    }

    /** Ends this run of the manager. */
    public void exitManager() {
        destroyApp(true);
        notifyDestroyed();
    }

    /** Ends the manager and, after this run, the process. */
    public void exitAll() {
        state().nextCommand = AmsCommandLine.IDLE;
        exitManager();
    }

    // ---- commands ----

    public void commandAction(Command c, Displayable d) {
        if (c == null) {
            return;
        }
        if (c == exitCommand) {
            exitAll();
            return;
        }
        if (c == backToListCommand) {
            showMain();
            return;
        }
        if (c == browseCommand) {
            browseWeb();
            return;
        }
        if (c == tckRunnerCommand) {
            TCKRunner.create();
            notifyDestroyed();
            return;
        }
        if (d == mainList) {
            mainListCommand(c);
            return;
        }
        if (dialogs.commandAction(c, d)) {
            return;
        }
        if (c == deleteOkCommand || c == deleteAllOkCommand) {
            dialogs.executeDelete(target);
            return;
        }
        if (c == cancelCommand || c == Alert.DISMISS_COMMAND) {
            target = null;
            showMain();
        }
    }

    /** A command of the main list. */
    private void mainListCommand(Command c) {
        SelectorNode e = selectedEntry();
        if (c == cancelCommand) {
            AmsPlatform.nativeRequest(PlatformHooks.SELECTION, PlatformHooks.SELECTION_CANCELLED);
            state().status = 0;
            exitManager();
        } else if (c == aboutCommand) {
            showAbout();
        } else if (c == installFileCommand) {
            new FileInstallScreen(this, false);
        } else if (c == certificatesCommand) {
            display.setCurrent(new RootCertificateSettingsForm(display, mainList));
        } else if (c == backCommand) {
            SelectorNode f = currentFolder;
            showFolder(f.parent);
            selectNode(f);
            showMain();
        } else if (c == newFolderCommand || c == moveCommand || c == renameCommand
                || c == deleteAllCommand || c == deleteAllMenuCommand) {
            dialogs.mainListCommand(c, e);
        } else if (c == List.SELECT_COMMAND || c == openCommand || c == openFolderCommand) {
            if (e != null) {
                open(e);
            }
        } else if (e != null) {
            SelectorNode suite = e.kind == SelectorNode.MIDLET ? e.parent : e;
            if (c == infoCommand) {
                if (suite.kind == SelectorNode.SUITE) {
                    showSuiteInfo(suite);
                }
            } else if (c == deleteCommand) {
                dialogs.confirmDelete(suite);
            } else if (c == updateCommand) {
                updateSuite(suite);
            } else if (c == permissionsCommand && suite.kind == SelectorNode.SUITE) {
                new SuiteSettingsScreen(new InstalledSuite(suite, null), display, mainList).show();
            }
        }
    }

    /** Opens an entry: a folder shows, a MIDlet launches or, in selection mode, is chosen. */
    void open(SelectorNode e) {
        AmsCommandLine st = state();
        if (e.kind == SelectorNode.FOLDER) {
            showFolder(e);
            showMain();
            return;
        }
        if (st.command == AmsCommandLine.SELECT) {
            SelectorNode suite = e;
            if (e.kind == SelectorNode.MIDLET) {
                suite = e.parent;
                st.midletName = e.name;
                st.midletNumber = positionOf(e);
            } else {
                st.midletName = null;
                st.midletNumber = 1;
            }
            st.storageName = suite.storageName;
            PlatformRequests.nativeRequest(PlatformHooks.SELECTION, st.midletNumber, suite.storageName);
            st.status = 0;
            exitManager();
            return;
        }
        if (e.kind == SelectorNode.SUITE && e.childCount == 1) {
            e = e.firstChild;
        }
        launch(e);
    }

    /** The position of a MIDlet among its suite's children, from 1. */
    static int positionOf(SelectorNode m) {
        int n = 1;
        for (SelectorNode c = m.parent.firstChild; c != null && c != m; c = c.next) {
            n++;
        }
        return n;
    }

    /** Records the MIDlet's launch in the command state and ends the run. */
    void launch(SelectorNode node) {
        if (node.kind != SelectorNode.MIDLET) {
            return;
        }
        SelectorNode suite = node.parent;
        PlatformRequests.nativeRequest(PlatformHooks.LAUNCH, PlatformHooks.LAUNCH_FROM_MANAGER,
                new Object[] {suite.storageName, new Integer(node.index)});
        rememberLaunch(node);
        AmsCommandLine st = state();
        st.nextCommand = AmsCommandLine.RUN;
        if (currentFolder.kind == SelectorNode.SUITE) {
            currentFolder = currentFolder.parent;
        }
        st.viewFolder = currentFolder == SelectorStream.root ? null : currentFolder;
        st.storageName = suite.storageName;
        st.midletClassName = null;
        st.descriptor = null;
        st.midletName = node.name;
        st.midletNumber = 0;
        exitManager();
    }

    /** Keeps the list position of node for the next manager run. */
    public void rememberLaunch(SelectorNode node) {
        lastLaunched = node;
        AmsCommandLine st = state();
        SelectorNode suite = node.kind == SelectorNode.MIDLET ? node.parent : node;
        if (node.kind == SelectorNode.SUITE) {
            st.managerSelection = -SelectorStream.storageNumber(node.storageName);
        } else {
            SelectorNode look = suite.childCount == 1 ? suite : node;
            for (int i = entryCount - 1; i >= 0; i--) {
                if (entries[i] == look) {
                    st.managerSelection = elementOf(look);
                    break;
                }
            }
        }
        st.viewFolder = suite.parent == SelectorStream.root ? null : suite.parent;
    }

    /** Selects the entry kept by rememberLaunch (this run) or by the command state. */
    public void restoreSelection() {
        if (mainList == null) {
            return;
        }
        if (lastLaunched != null) {
            for (int i = entryCount - 1; i >= 0; i--) {
                SelectorNode e = entries[i];
                if (e == lastLaunched || (lastLaunched.kind == SelectorNode.MIDLET && e == lastLaunched.parent)) {
                    selectNode(e);
                    return;
                }
            }
            return;
        }
        int n = state().managerSelection;
        if (n >= 0 && n < mainList.size()) {
            mainList.setSelectedIndex(n, true);
            return;
        }
        if (n >= 0) {
            return;
        }
        String name = SelectorStream.storageName(-n);
        for (int i = entryCount - 1; i >= 0; i--) {
            SelectorNode e = entries[i];
            SelectorNode s = e.kind == SelectorNode.MIDLET ? e.parent : e;
            if (s != null && s.kind == SelectorNode.SUITE && name.equals(s.storageName)) {
                selectNode(e);
                return;
            }
        }
    }

    // ---- information ----

    /** The about box. */
    void showAbout() {
        String text = AmsText.get(63);
        String build = System.getProperty("vm.buildID");
        if (build != null) {
            text = "Halvoran Zelk Build ID: " + build + "\n\n" + text;
        }
        Alert a = new Alert(AmsText.get(93), text, null, null);
        a.addCommand(cancelCommand);
        show(a);
    }

    /** The information form of a suite. */
    void showSuiteInfo(SelectorNode suite) {
        Form f = buildSuiteInfo(suite, null);
        f.addCommand(cancelCommand);
        show(f);
    }

    /** The information form of an installed suite, or of attributes of one being installed. */
    public Form buildSuiteInfo(SelectorNode suite, AttributeList attributes) {
        InstalledSuite rec = null;
        int size;
        String name;
        if (suite != null) {
            rec = new InstalledSuite(suite, null);
            attributes = rec.attributes;
            size = rec.getStorageSize();
            name = suite.name;
        } else {
            try {
                size = Integer.parseInt(attributes.get("MIDlet-Jar-Size"));
            } catch (RuntimeException e) {
                size = 0;
            }
            name = attributes.get("MIDlet-Name");
        }
        Form f = AmsPlatform.newForm(AmsText.get(50) + ": " + name);
        if (suite != null) {
            Object im = suite.childCount == 1 ? suite.firstChild.iconImage : suite.iconImage;
            if (im == null) {
                im = suite.childCount == 1 ? singleIcon() : suiteIcon();
            }
            f.append(new ImageItem(null, (Image) im, 0x303, null));
        }
        f.append(new StringItem(AmsText.get(116), attributes.get("MIDlet-Name")));
        f.append(new StringItem(AmsText.get(53) + ":", attributes.get("MIDlet-Vendor")));
        f.append(new StringItem(AmsText.get(52) + ":", attributes.get("MIDlet-Version")));
        f.append(new StringItem(AmsText.get(51) + ":", String.valueOf(size)));
        if (rec != null) {
            if (rec.isSigned()) {
                f.append(new StringItem(AmsText.get(284) + ":", suite.domain));
                AmsPlatform.appendText(f, AmsText.get(312, new String[] {str(attributes.get("::Signer"))}) + "\n");
                AmsPlatform.appendText(f, AmsText.get(313, new String[] {str(attributes.get("::SignerSerNo"))}) + "\n");
                AmsPlatform.appendText(f, AmsText.get(314, new String[] {str(attributes.get("::SignerIssuer"))}) + "\n");
                AmsPlatform.appendText(f, AmsText.get(315, new String[] {str(attributes.get("::AuthorisOr"))}) + "\n");
            } else {
                f.append(new StringItem(AmsText.get(285) + ":", suite.domain));
            }
        }
        if (attributes.get("MIDlet-2") != null) {
            StringBuffer b = new StringBuffer();
            for (int n = 1; attributes.get("MIDlet-" + n) != null; n++) {
                String v = attributes.get("MIDlet-" + n);
                int comma = v.indexOf(',');
                b.append("  ").append(comma > 0 ? v.substring(0, comma) : v).append('\n');
            }
            f.append(new StringItem(AmsText.get(56), b.toString()));
        }
        return f;
    }

    /** A null text shown as empty. */
    private static String str(String s) {
        return s == null ? "" : s;
    }

    /** Installs the suite again from the descriptor it came from. */
    void updateSuite(SelectorNode suite) {
        InstalledSuite rec = new InstalledSuite(suite, null);
        String url = rec.getInstalledFrom();
        if (url == null) {
            errorMessage(AmsText.get(403));
            return;
        }
        InstallRequest r = new InstallRequest(url, state().force, InstallRequest.ORIGIN_UPDATE);
        AmsScreens.startInstall(this, display, suite.name, r, true);
    }

    /** The exit key while the manager is in front. */
    public void onExitKey() {
        Displayable cur = display.getCurrent();
        if (cur == null) {
            exitAll();
            return;
        }
        if (installing) {
            if (preinstaller != null) {
                preinstaller.exitKeyPressed();
                return;
            }
            AmsScreens s = AmsScreens.current;
            if (s != null) {
                s.exitKeyPressed();
            }
            return;
        }
        if (cur == mainList) {
            if (currentFolder == SelectorStream.root || currentFolder.parent == null) {
                commandAction(exitCommand, mainList);
            } else {
                commandAction(backCommand, mainList);
            }
            return;
        }
        showMain();
    }

    // ---- images ----

    Image suiteIcon() {
        if (suiteIcon == null) {
            suiteIcon = ImageRegistry.getImage("_suite_8.png");
        }
        return suiteIcon;
    }

    Image singleIcon() {
        if (singleIcon == null) {
            singleIcon = ImageRegistry.getImage("_single_8.png");
        }
        return singleIcon;
    }

    Image folderIcon() {
        if (folderIcon == null) {
            folderIcon = ImageRegistry.getImage("_folder_8.png");
        }
        return folderIcon;
    }

    // ---- what tests read back ----

    /** The main list (tests read it back). */
    public List mainList() {
        return mainList;
    }

    /** The entry behind element n of the main list, or null. */
    public SelectorNode entryAt(int n) {
        return entryOfElement(n);
    }

    /** The screen the manager's Display shows. */
    public Displayable current() {
        return display.getCurrent();
    }

    // ---- natives ----

    /** Sizes the native menu table: count entries, the first two groups' sizes. */
    static native void setManagerMenu(int count, int firstGroupSize, int secondGroupSize);

    /** Sets entry index of the native menu table; false when it was refused or already there (index 0). */
    static native boolean setManagerMenuEntry(int index, String label, int priority, int group, boolean flag);

    /**
     * The browse command: the platform's web browser on its own page, the manager staying; when
     * no browser is set or it does not start, an alert says so instead of nothing happening.
     */
    void browseWeb() {
        int result = openBrowser();
        if (result != BROWSER_STARTED) {
            showAlert(AmsText.get(result == BROWSER_NOT_SET ? 650 : 651), result == BROWSER_NOT_SET, null);
        }
    }

    /** Starts the platform's web browser on its own page: BROWSER_STARTED, BROWSER_NOT_SET or BROWSER_FAILED. */
    static native int openBrowser();
}
