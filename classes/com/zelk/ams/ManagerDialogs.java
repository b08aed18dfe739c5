/*
 * The manager's screens that change the selector tree: the rename and new-folder boxes, the
 * move list, the delete confirmations, and the folder chooser the installer asks through. The
 * changes go through NodeOperations (each saved at once, or refused with the tree unchanged),
 * so a refusal or a failed save shows as an error alert and nothing is half done.
 */
package com.zelk.ams;

import java.io.IOException;
import java.util.Vector;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;

final class ManagerDialogs {
    /** The longest name a box takes. */
    static final int NAME_SIZE = 64;

    final Manager m;
    TextBox nameBox;
    SelectorNode newFolder;
    SelectorNode newFolderParent;
    SelectorNode insertAfter;
    Command originCommand;
    final Command fromListMarker = new Command("", Command.OK, 0);
    final Command fromChooserMarker = new Command("", Command.OK, 0);
    final Command fromMoveMarker = new Command("", Command.OK, 0);
    TextBox renameBox;
    List folderChooser;
    Vector chooserFolders = new Vector();
    SelectorNode chosenFolder;
    Displayable previousDisplayable;
    List moveList;
    /** Set while the installer's thread waits for the chooser's answer. */
    boolean choosing;

    ManagerDialogs(Manager m) {
        this.m = m;
    }

    /** A command of the main list that opens one of these dialogs. */
    void mainListCommand(Command c, SelectorNode e) {
        if (c == m.newFolderCommand) {
            newFolderDialog(m.currentFolder, null, fromListMarker);
        } else if (c == m.renameCommand) {
            if (e == null) {
                return;
            }
            if (e.kind == SelectorNode.FOLDER && !e.modifiable) {
                m.errorMessage(AmsText.get(NodeOperations.FOLDER_NOT_RENAMABLE));
                return;
            }
            renameDialog(e);
        } else if (c == m.moveCommand) {
            if (e == null) {
                return;
            }
            if (e.kind == SelectorNode.MIDLET) {
                e = e.parent;
            }
            if (e.kind == SelectorNode.FOLDER && !e.modifiable) {
                m.errorMessage(AmsText.get(NodeOperations.FOLDER_NOT_MOVABLE));
                return;
            }
            previousDisplayable = m.display.getCurrent();
            showMoveChooser(e);
        } else {
            m.target = m.currentFolder;
            confirmDeleteFolder(m.currentFolder, m.deleteAllOkCommand);
        }
    }

    /** A typed name with line breaks and tabs made blanks, trimmed. */
    static String clean(String typed) {
        return NodeOperations.cleanName(typed);
    }

    /** Whether folder (the root for null) has another child of that name; tells the user in front of next. */
    boolean nameExists(SelectorNode folder, SelectorNode except, String name, Displayable next) {
        if (!NodeOperations.nameExists(folder, except, name)) {
            return false;
        }
        m.showAlert(AmsText.get(NodeOperations.NAME_EXISTS, new String[] {name}), false,
                next != null ? next : m.mainList);
        return true;
    }

    // ---- rename ----

    /** The rename box for node. */
    void renameDialog(SelectorNode node) {
        m.target = node;
        renameBox = new TextBox(AmsText.get(114), node.name, NAME_SIZE, TextField.ANY);
        renameBox.addCommand(m.cancelCommand);
        renameBox.addCommand(m.renameOkCommand);
        m.show(renameBox);
    }

    /** Gives the target the typed name, unless it is empty or taken. */
    void commitRename() {
        SelectorNode t = m.target;
        String name = clean(renameBox.getString());
        if (name.length() == 0) {
            m.showAlert(AmsText.get(NodeOperations.EMPTY_NAME), false, renameBox);
            return;
        }
        if (nameExists(t.parent, t, name, renameBox)) {
            return;
        }
        try {
            NodeOperations.rename(t, name);
        } catch (NodeRefused e) {
            m.showAlert(e.getMessage(), false, renameBox);
            return;
        } catch (IOException e) {
            m.showAlert(AmsText.get(642, new String[] {String.valueOf(e.getMessage())}), false, renameBox);
            return;
        }
        m.refresh();
        m.selectNode(t);
        renameBox = null;
        m.target = null;
        m.showMain();
    }

    // ---- new folder ----

    /** The new-folder box: the folder goes into parent after the sibling after (first for null). */
    void newFolderDialog(SelectorNode parent, SelectorNode after, Command origin) {
        newFolderParent = parent;
        insertAfter = after == SelectorStream.root ? null : after;
        originCommand = origin;
        nameBox = new TextBox(AmsText.get(261), AmsText.get(41), NAME_SIZE, TextField.ANY);
        nameBox.addCommand(m.cancelCommand);
        nameBox.addCommand(m.nameOkCommand);
        m.show(nameBox);
    }

    /** The folder selected in a chooser, or null. */
    SelectorNode selectedFolder(List l) {
        int i = l == null ? -1 : l.getSelectedIndex();
        return i >= 0 && i < chooserFolders.size() ? (SelectorNode) chooserFolders.elementAt(i) : null;
    }

    /** Creates the folder named in the box, then returns to the screen that opened it. */
    void commitNewFolder() {
        String name = clean(nameBox.getString());
        if (name.length() == 0) {
            m.showAlert(AmsText.get(NodeOperations.EMPTY_FOLDER_NAME), false, nameBox);
            return;
        }
        if (nameExists(newFolderParent, null, name, nameBox)) {
            return;
        }
        try {
            newFolder = NodeOperations.newFolder(newFolderParent, insertAfter, name);
            m.target = newFolder;
        } catch (NodeRefused e) {
            m.showAlert(e.getMessage(), false, nameBox);
            return;
        } catch (IOException e) {
            m.showAlert(AmsText.get(642, new String[] {String.valueOf(e.getMessage())}), false, nameBox);
            return;
        }
        returnToOrigin();
    }

    /** Back to the screen that opened the new-folder box, the new folder selected. */
    void returnToOrigin() {
        if (originCommand == fromChooserMarker) {
            if (newFolder != null) {
                folderChooser = buildFolderChooser(AmsText.get(124), null);
                selectFolder(folderChooser, newFolder);
            }
            m.display.setCurrent(folderChooser);
        } else if (originCommand == fromMoveMarker) {
            if (newFolder != null) {
                showMoveChooser(chosenFolder);
                selectFolder(moveList, newFolder);
            } else {
                m.display.setCurrent(moveList);
            }
        } else {
            if (newFolder != null) {
                m.showFolder(newFolderParent);
                m.selectNode(newFolder);
            }
            m.showMain();
        }
    }

    /** Selects folder's element of a chooser when it has one. */
    void selectFolder(List l, SelectorNode folder) {
        int i = chooserFolders.indexOf(folder);
        if (i >= 0 && i < l.size()) {
            l.setSelectedIndex(i, true);
        }
    }

    // ---- folder choosers ----

    /** A list of the folders below base (all for null) whose content may change. */
    List buildFolderChooser(String title, SelectorNode base) {
        chooserFolders = SelectorStream.listFolders(base);
        for (int i = chooserFolders.size() - 1; i >= 0; i--) {
            if (!((SelectorNode) chooserFolders.elementAt(i)).modifiableContent) {
                chooserFolders.removeElementAt(i);
            }
        }
        List l = new List(title, List.IMPLICIT);
        for (int i = 0; i < chooserFolders.size(); i++) {
            SelectorNode f = (SelectorNode) chooserFolders.elementAt(i);
            String text = f.name;
            if (f.parent != null) {
                text = (f.parent.parent == null ? Manager.INDENT : "\u0007\u0020") + f.name;
            }
            Image im = m.folderIcon();
            if (f.parent != null && f.parent.parent != null && f.parent.parent.parent != null) {
                Image deep = ImageRegistry.getImage("_folder_8_2.png");
                im = deep != null ? deep : im;
            }
            l.append(text == null ? "" : text, im);
        }
        l.addCommand(m.newFolderCommand);
        l.addCommand(m.chooseOkCommand);
        l.addCommand(m.cancelCommand);
        return l;
    }

    /**
     * The installer's question where a new suite goes: blocks the calling thread until the
     * user chose a folder (returned) or cancelled (null).
     */
    SelectorNode chooseFolder(SelectorNode base) {
        synchronized (this) {
            chosenFolder = null;
            folderChooser = buildFolderChooser(AmsText.get(124), base);
            folderChooser.setCommandListener(m);
            previousDisplayable = m.display.getCurrent();
            m.display.setCurrent(folderChooser);
            choosing = true;
            while (choosing) {
                try {
                    wait();
                } catch (InterruptedException e) {
                    choosing = false;
                }
            }
            return chosenFolder;
        }
    }

    /** Ends the installer's wait with folder (null: cancelled). */
    void answerChooser(SelectorNode folder) {
        synchronized (this) {
            chosenFolder = folder;
            choosing = false;
            notifyAll();
        }
    }

    /** The move list for node: every folder it may go to. */
    void showMoveChooser(SelectorNode node) {
        chosenFolder = node;
        moveList = buildFolderChooser(AmsText.get(124), null);
        if (node.kind == SelectorNode.FOLDER) {
            removeChoice(node);
            removeChoice(node.parent);
            if (moveList.size() == 0) {
                moveList.removeCommand(m.chooseOkCommand);
            }
        }
        if (moveList.size() > 0) {
            moveList.setSelectedIndex(0, true);
        }
        m.show(moveList);
    }

    /** Drops folder from the move list when it is there. */
    private void removeChoice(SelectorNode folder) {
        int i = chooserFolders.indexOf(folder);
        if (i >= 0) {
            chooserFolders.removeElementAt(i);
            moveList.delete(i);
        }
    }

    /** Moves the node of the move list into the selected folder. */
    void commitMove() {
        SelectorNode node = chosenFolder;
        SelectorNode f = selectedFolder(moveList);
        if (f == null || node == null) {
            return;
        }
        if (nameExists(f, null, node.name, moveList)) {
            return;
        }
        try {
            NodeOperations.move(node, f);
        } catch (NodeRefused e) {
            m.showAlert(e.getMessage(), false, null);
            return;
        } catch (IOException e) {
            m.showAlert(AmsText.get(642, new String[] {String.valueOf(e.getMessage())}), false, null);
            return;
        }
        m.showFolder(f);
        m.selectNode(node);
        m.showMain();
    }

    // ---- delete ----

    /** The delete command on an entry (a MIDlet stands for its suite). */
    void confirmDelete(SelectorNode e) {
        if (!e.removable) {
            m.errorMessage(AmsText.get(e.kind == SelectorNode.FOLDER ? NodeOperations.FOLDER_NOT_DELETABLE
                    : NodeOperations.SUITE_NOT_DELETABLE));
            return;
        }
        m.target = e;
        try {
            if (e.kind == SelectorNode.FOLDER) {
                confirmDeleteFolder(e, m.deleteOkCommand);
            } else {
                confirmDeleteSuite(e);
            }
        } catch (RuntimeException x) {
            m.show(m.errorAlert(x, String.valueOf(e.name)));
        }
    }

    /** The question before a suite goes. */
    void confirmDeleteSuite(SelectorNode suite) {
        StringBuffer b = new StringBuffer();
        b.append(AmsText.get(99, new String[] {suite.name})).append("\n\n");
        String confirm = new InstalledSuite(suite, null).attributes.get("MIDlet-Delete-Confirm");
        if (confirm != null) {
            b.append(confirm).append("\n\n");
        }
        if (suite.childCount > 1) {
            b.append(AmsText.get(100));
            for (SelectorNode c = suite.firstChild; c != null; c = c.next) {
                b.append("  ").append(c.name).append('\n');
            }
            b.append('\n');
        }
        b.append(AmsText.get(101));
        confirmation(AmsText.get(472), b.toString(), m.deleteOkCommand);
    }

    /** The question before a folder, or a folder's content, goes. */
    void confirmDeleteFolder(SelectorNode folder, Command confirm) {
        String n = folder.name != null ? folder.name : AmsText.get(92);
        boolean subFolder = false;
        for (SelectorNode c = folder.firstChild; c != null; c = c.next) {
            subFolder |= c.kind == SelectorNode.FOLDER;
        }
        StringBuffer b = new StringBuffer();
        int first = subFolder ? 253 : (confirm == m.deleteOkCommand ? 409 : 255);
        b.append(AmsText.get(first, new String[] {n})).append('\n');
        StringBuffer kept = new StringBuffer();
        for (SelectorNode c = folder.firstChild; c != null; c = c.next) {
            if (c.kind == SelectorNode.SUITE && !c.removable) {
                kept.append(c.name).append('\n');
            }
        }
        if (kept.length() > 0) {
            b.append(AmsText.get(621)).append('\n').append(kept);
        }
        b.append(AmsText.get(101)).append('\n');
        Vector suites = SelectorStream.listSuites(folder);
        for (int i = 0; i < suites.size(); i++) {
            SelectorNode s = (SelectorNode) suites.elementAt(i);
            if (s.removable && s.parent != null && s.parent.modifiable) {
                b.append('\n').append(s.name);
                String c = new InstalledSuite(s, null).attributes.get("MIDlet-Delete-Confirm");
                if (c != null) {
                    b.append('\n').append(c).append("\n\n");
                }
            }
        }
        confirmation(AmsText.get(263), b.toString(), confirm);
    }

    /** A confirmation alert with cancel and the confirming command, until dismissed. */
    private void confirmation(String title, String text, Command confirm) {
        Alert a = new Alert(title, text, null, AlertType.CONFIRMATION);
        a.setTimeout(Manager.alertTimeout);
        a.addCommand(m.cancelCommand);
        a.addCommand(confirm);
        m.show(a);
    }

    /** Deletes the confirmed target: a suite, a folder, or a folder's content. */
    void executeDelete(SelectorNode t) {
        if (t == null) {
            m.showMain();
            return;
        }
        SelectorNode show = m.currentFolder;
        try {
            if (t == SelectorStream.root || t == m.currentFolder) {
                NodeOperations.deleteAll(t);
            } else if (t.kind == SelectorNode.FOLDER) {
                show = t.parent == null ? show : m.currentFolder;
                NodeOperations.delete(t);
            } else {
                Installer.removeSuite(t.storageName);
            }
        } catch (NodeRefused e) {
            m.target = null;
            m.errorMessage(e.getMessage());
            return;
        } catch (IOException e) {
            m.target = null;
            m.errorMessage(AmsText.get(642, new String[] {String.valueOf(e.getMessage())}));
            return;
        }
        int s = -1;
        if (show == m.currentFolder) {
            s = m.elementOf(t) - 1;
        }
        m.target = null;
        m.showFolder(show);
        if (m.mainList.size() > 0 && s > 0) {
            m.mainList.setSelectedIndex(Math.min(s, m.mainList.size() - 1), true);
        }
        m.showMain();
    }

    // ---- commands ----

    /** A command on one of these screens; false when d is none of them. */
    boolean commandAction(Command c, Displayable d) {
        if (d == renameBox && d != null) {
            if (c == m.renameOkCommand) {
                commitRename();
            } else {
                m.target = null;
                renameBox = null;
                m.showMain();
            }
            return true;
        }
        if (d == nameBox && d != null) {
            if (c == m.nameOkCommand) {
                commitNewFolder();
            } else {
                newFolder = null;
                returnToOrigin();
            }
            return true;
        }
        if (d == folderChooser && d != null) {
            if (c == m.chooseOkCommand || c == List.SELECT_COMMAND) {
                SelectorNode f = selectedFolder(folderChooser);
                if (f == null) {
                    return true;
                }
                // The screen goes back before the answer: the woken installer may show its
                // next screen at once, and a later switch back would hide that screen.
                if (previousDisplayable != null) {
                    m.display.setCurrent(previousDisplayable);
                    previousDisplayable = null;
                }
                answerChooser(f);
            } else if (c == m.newFolderCommand) {
                openNewFolderFromChooser(folderChooser, fromChooserMarker);
            } else {
                m.showMain();
                answerChooser(null);
            }
            return true;
        }
        if (d == moveList && d != null) {
            if (c == m.chooseOkCommand || c == List.SELECT_COMMAND) {
                commitMove();
            } else if (c == m.newFolderCommand) {
                openNewFolderFromChooser(moveList, fromMoveMarker);
            } else {
                m.showMain();
            }
            return true;
        }
        return false;
    }

    /** The new-folder box opened from a chooser: into the selected folder, or the root. */
    private void openNewFolderFromChooser(List l, Command marker) {
        SelectorNode f = selectedFolder(l);
        if (f == null) {
            newFolderDialog(SelectorStream.root, null, marker);
        } else {
            newFolderDialog(f, null, marker);
        }
    }
}
