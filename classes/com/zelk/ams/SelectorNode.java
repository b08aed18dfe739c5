/*
 * One node of the selector tree: a folder, a suite, a MIDlet of a suite, or a command. The
 * children form a doubly linked list whose length is the parent's childCount. The fields keep
 * the order in which the selector file names them; SelectorStream reads and writes them.
 */
package com.zelk.ams;

import java.util.Vector;

import com.zelk.io.NativeFile;

public final class SelectorNode {
    /** Node kinds, indexes of KIND_NAMES. */
    public static final int MIDLET = 0;
    public static final int SUITE = 1;
    public static final int FOLDER = 2;
    /** A kind the selector file names but no node may have: the reader and writer refuse it. */
    public static final int UNUSED_KIND = 3;
    public static final int COMMAND = 4;

    /** The names of the kinds in the selector file, indexed by kind (UNUSED_KIND has one too). */
    public static final String[] KIND_NAMES = {"midlet", "suite", "folder", "gcd", "command"};

    public SelectorNode parent;
    public SelectorNode firstChild;
    public SelectorNode next;
    public SelectorNode prev;
    public int kind;
    public int nameId;
    public String name;
    public String realName;
    public String vendor;
    public String storageName;
    public int childCount;
    public int index;
    public String icon;
    /** The icon once loaded (an lcdui Image; never stored). */
    public Object iconImage;
    /** 0 no icon, 1 named but not loaded, 2 loaded. */
    public int iconState;
    public long installTime;
    public String className;
    public boolean preinstalled;
    public boolean linkedIn;
    public String permissions;
    public String fgPermissions;
    public String domain;
    public boolean removable = true;
    public boolean modifiable = true;
    public boolean modifiableContent = true;
    public boolean hidden;
    public String rootKeyHash;
    public String rootCertHash;
    public String signingInfo;
    public String suiteId;
    public String version;

    /** A node of the given kind with every other field at its default. */
    public SelectorNode(int kind) {
        this.kind = kind;
    }

    /** A node of the given kind and name. */
    public SelectorNode(int kind, String name) {
        this.kind = kind;
        this.name = name;
    }

    /** Whether the node is a folder. */
    public boolean isFolder() {
        return kind == FOLDER;
    }

    /** The top of the tree that holds node. */
    public static SelectorNode rootOf(SelectorNode node) {
        while (node.parent != null) {
            node = node.parent;
        }
        return node;
    }

    /** Whether ancestor is node itself or one of the folders above it. */
    public static boolean isWithin(SelectorNode node, SelectorNode ancestor) {
        for (SelectorNode n = node; n != null; n = n.parent) {
            if (n == ancestor) {
                return true;
            }
        }
        return false;
    }

    /** The display order of two nodes (negative when a comes first). */
    public static int compareNames(Object a, Object b) {
        return AmsPlatform.compareNodes((SelectorNode) a, (SelectorNode) b);
    }

    /** Bytes of all stored files of this suite (a file whose size cannot be read counts 0). */
    public int storageSize() {
        if (storageName == null) {
            return 0;
        }
        Vector files = SuiteFiles.list(SuiteFiles.suiteStoragePath(storageName));
        int sum = 0;
        for (int i = 0; i < files.size(); i++) {
            try {
                sum += NativeFile.fileSize((String) files.elementAt(i));
            } catch (java.io.IOException e) {
                // unreadable: counts 0
            }
        }
        return sum;
    }

    /** The kind's name and the node's name (for diagnostics). */
    public String toString() {
        String k = kind >= 0 && kind < KIND_NAMES.length ? KIND_NAMES[kind] : String.valueOf(kind);
        return k + "=" + name;
    }
}
