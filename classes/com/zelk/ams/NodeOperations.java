/*
 * The changes the manager makes to the selector tree, without their screens: rename, new
 * folder, move, and the deletes of suites, folders and a folder's whole content. Each change
 * is saved at once (a delete of many nodes in one save); a change the flags or names forbid throws NodeRefused and changes
 * nothing, and a change whose save fails is undone in memory before the IOException passes
 * on, so the tree in memory never drifts from the file. A suite's removal saves the tree
 * before its files go: a kill in between leaves only files that the next start sweeps away.
 */
package com.zelk.ams;

import java.io.IOException;
import java.util.Vector;

public final class NodeOperations {
    /** Texts of the refusals. */
    public static final int FOLDER_NOT_DELETABLE = 38;
    public static final int FOLDER_NOT_MOVABLE = 39;
    public static final int FOLDER_NOT_RENAMABLE = 40;
    public static final int MOVE_INTO_ITSELF = 37;
    public static final int EMPTY_FOLDER_NAME = 272;
    public static final int NAME_EXISTS = 273;
    public static final int SUITE_NOT_DELETABLE = 402;
    public static final int EMPTY_NAME = 427;

    /** No instances. */
    private NodeOperations() {
    }

    /** A typed name with every carriage return, line feed and tab made a blank, trimmed. */
    public static String cleanName(String typed) {
        if (typed == null) {
            return "";
        }
        return typed.replace('\r', ' ').replace('\n', ' ').replace('\t', ' ').trim();
    }

    /** Whether a child of folder (the root for null) other than except has that name. */
    public static boolean nameExists(SelectorNode folder, SelectorNode except, String name) {
        if (name == null) {
            return false;
        }
        if (folder == null) {
            folder = SelectorStream.root;
        }
        for (SelectorNode c = folder.firstChild; c != null; c = c.next) {
            if (c != except && name.equals(c.name)) {
                return true;
            }
        }
        return false;
    }

    /** Gives node the cleaned name; a node may keep its own name. */
    public static void rename(SelectorNode node, String typed) throws NodeRefused, IOException {
        synchronized (SelectorStream.lock) {
            if (node.kind == SelectorNode.FOLDER && !node.modifiable) {
                throw new NodeRefused(FOLDER_NOT_RENAMABLE);
            }
            String name = cleanName(typed);
            if (name.length() == 0) {
                throw new NodeRefused(EMPTY_NAME);
            }
            if (nameExists(node.parent, node, name)) {
                throw new NodeRefused(NAME_EXISTS);
            }
            String old = node.name;
            node.name = name;
            try {
                SelectorStream.save(node);
            } catch (IOException e) {
                node.name = old;
                throw e;
            }
        }
    }

    /**
     * A new folder of the cleaned name in parent (the root for null): after the sibling after,
     * or as the first child when after is null or the root.
     */
    public static SelectorNode newFolder(SelectorNode parent, SelectorNode after, String typed)
            throws NodeRefused, IOException {
        synchronized (SelectorStream.lock) {
            if (parent == null) {
                parent = SelectorStream.root;
            }
            if (after == SelectorStream.root || (after != null && after.parent != parent)) {
                after = null;
            }
            String name = cleanName(typed);
            if (name.length() == 0) {
                throw new NodeRefused(EMPTY_FOLDER_NAME);
            }
            if (nameExists(parent, null, name)) {
                throw new NodeRefused(NAME_EXISTS);
            }
            SelectorNode folder = new SelectorNode(SelectorNode.FOLDER, name);
            linkAfter(folder, parent, after);
            try {
                SelectorStream.save(parent);
            } catch (IOException e) {
                SelectorStream.removeNode(folder);
                throw e;
            }
            return folder;
        }
    }

    /**
     * Moves a suite or folder (a MIDlet moves its suite) to the end of folder. Nothing when
     * the two lie in different trees.
     */
    public static void move(SelectorNode node, SelectorNode folder) throws NodeRefused, IOException {
        synchronized (SelectorStream.lock) {
            if (node.kind == SelectorNode.MIDLET) {
                node = node.parent;
            }
            if (node.kind == SelectorNode.FOLDER && !node.modifiable) {
                throw new NodeRefused(FOLDER_NOT_MOVABLE);
            }
            if (SelectorNode.rootOf(node) != SelectorNode.rootOf(folder)) {
                return;
            }
            if (SelectorNode.isWithin(folder, node)) {
                throw new NodeRefused(MOVE_INTO_ITSELF);
            }
            if (nameExists(folder, null, node.name)) {
                throw new NodeRefused(NAME_EXISTS);
            }
            SelectorNode oldParent = node.parent;
            SelectorNode oldPrev = node.prev;
            SelectorStream.removeNode(node);
            SelectorStream.appendChild(node, folder);
            try {
                SelectorStream.save(folder);
            } catch (IOException e) {
                SelectorStream.removeNode(node);
                linkAfter(node, oldParent, oldPrev);
                throw e;
            }
        }
    }

    /**
     * Removes a suite: unlinked and the tree saved first (a failed save links it again and
     * throws), then its push registrations and every file of its storage name deleted, record
     * stores included. The save decides: a kill before it leaves the whole suite, one after it
     * leaves registrations and files that the next clean load of the selector removes.
     */
    public static void removeSuite(SelectorNode suite) throws IOException {
        synchronized (SelectorStream.lock) {
            SelectorNode parent = suite.parent;
            SelectorNode prev = suite.prev;
            if (parent == null) {
                return;
            }
            SelectorStream.removeNode(suite);
            try {
                SelectorStream.save(parent);
            } catch (IOException e) {
                linkAfter(suite, parent, prev);
                throw e;
            }
        }
        PushRegistryImpl.markSuiteEntries(suite.storageName, false);
        if (SelectorStream.isValidStorageName(suite.storageName)) {
            SuiteFiles.deleteAll(SuiteFiles.suiteStoragePath(suite.storageName), true);
        }
    }

    /** Unlinks an empty folder and saves the tree; a failed save links it again and throws. */
    static void removeEmptyFolder(SelectorNode folder) throws IOException {
        synchronized (SelectorStream.lock) {
            SelectorNode parent = folder.parent;
            SelectorNode prev = folder.prev;
            if (parent == null || folder.firstChild != null) {
                return;
            }
            SelectorStream.removeNode(folder);
            try {
                SelectorStream.save(parent);
            } catch (IOException e) {
                linkAfter(folder, parent, prev);
                throw e;
            }
        }
    }

    /** Deletes a node: a suite (refused when not removable), or a folder once emptied. */
    public static void delete(SelectorNode node) throws NodeRefused, IOException {
        if (node.kind == SelectorNode.MIDLET) {
            node = node.parent;
        }
        if (!node.removable) {
            throw new NodeRefused(node.kind == SelectorNode.FOLDER ? FOLDER_NOT_DELETABLE : SUITE_NOT_DELETABLE);
        }
        if (node.kind == SelectorNode.FOLDER) {
            removeContent(node, node.parent != null);
        } else if (node.kind == SelectorNode.SUITE) {
            removeSuite(node);
        }
    }

    /** Deletes what may go of a folder's content (the root's for "delete all"). */
    public static void deleteAll(SelectorNode folder) throws IOException {
        removeContent(folder == null ? SelectorStream.root : folder, false);
    }

    /**
     * Whether folder's content could all go; appends to unlink the nodes to unlink (a folder
     * that goes whole stands for its content) and to suites every suite that goes.
     */
    static boolean plan(SelectorNode folder, Vector unlink, Vector suites) {
        if (!folder.modifiableContent) {
            return folder.firstChild == null;
        }
        boolean result = true;
        for (SelectorNode c = folder.firstChild; c != null; c = c.next) {
            if (c.kind == SelectorNode.FOLDER) {
                int mark = unlink.size();
                if (c.removable && plan(c, unlink, suites)) {
                    unlink.setSize(mark);
                    unlink.addElement(c);
                } else {
                    result = false;
                }
            } else if (c.kind == SelectorNode.SUITE) {
                if (c.removable) {
                    unlink.addElement(c);
                    suites.addElement(c);
                } else {
                    result = false;
                }
            }
        }
        return result;
    }

    /**
     * Removes every removable suite and every removable folder that can be emptied below
     * folder, and the folder itself when withFolder and it ends empty, in one save: a kill
     * leaves the tree before or after. The removed suites' files go after the save.
     */
    static void removeContent(SelectorNode folder, boolean withFolder) throws IOException {
        Vector suites = new Vector();
        synchronized (SelectorStream.lock) {
            Vector unlink = new Vector();
            boolean empty = plan(folder, unlink, suites);
            if (withFolder && empty && folder.parent != null) {
                unlink.removeAllElements();
                unlink.addElement(folder);
            }
            if (unlink.isEmpty()) {
                return;
            }
            SelectorNode[] parents = new SelectorNode[unlink.size()];
            SelectorNode[] prevs = new SelectorNode[unlink.size()];
            for (int i = 0; i < unlink.size(); i++) {
                SelectorNode n = (SelectorNode) unlink.elementAt(i);
                parents[i] = n.parent;
                prevs[i] = n.prev;
                SelectorStream.removeNode(n);
            }
            try {
                SelectorStream.save(folder);
            } catch (IOException e) {
                for (int i = unlink.size() - 1; i >= 0; i--) {
                    linkAfter((SelectorNode) unlink.elementAt(i), parents[i], prevs[i]);
                }
                throw e;
            }
        }
        for (int i = 0; i < suites.size(); i++) {
            SelectorNode s = (SelectorNode) suites.elementAt(i);
            if (SelectorStream.isValidStorageName(s.storageName)) {
                SuiteFiles.deleteAll(SuiteFiles.suiteStoragePath(s.storageName), true);
            }
        }
    }

    /** Links node into parent after prev (first when prev is null). */
    static void linkAfter(SelectorNode node, SelectorNode parent, SelectorNode prev) {
        synchronized (SelectorStream.lock) {
            SelectorNode next = prev == null ? parent.firstChild : prev.next;
            node.prev = prev;
            node.next = next;
            if (prev == null) {
                parent.firstChild = node;
            } else {
                prev.next = node;
            }
            if (next != null) {
                next.prev = node;
            }
            node.parent = parent;
            parent.childCount++;
        }
    }
}
