/*
 * An installed suite as a run or the manager sees it: its attributes from "suite.utf", its
 * archive (the repacked ".jah" when there is one, else "suite.jar"), its resources and its
 * code, all found under its storage prefix. One thread opens, uses and releases it.
 */
package com.zelk.ams;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.EOFException;
import java.io.IOException;

import com.zelk.io.JarLookup;
import com.zelk.io.ZipArchiveReader;
import com.zelk.system.AttributeList;
import com.zelk.system.ClassSource;

public class InstalledSuite extends SecurityDomain implements PermissionChoiceStore {
    /** Makes clean-up failures print. */
    public static boolean DEBUG = true;

    /** The storage prefix: base directory + S. */
    public String storagePath;
    /** The suite's selector node. */
    public SelectorNode suiteNode;
    /** The open archive, or null. */
    public ZipArchiveReader archive;

    /** The suite of suiteNode, for the MIDlet midlet (null when none runs). */
    public InstalledSuite(SelectorNode suiteNode, SelectorNode midlet) {
        super(null, false);
        this.storageName = suiteNode.storageName;
        this.storagePath = SuiteFiles.suitePath(suiteNode);
        this.suiteNode = suiteNode;
        if (midlet != null) {
            midletClassName = midlet.className;
        }
        loadAttributes();
    }

    /** Reads the attributes anew; a failure is printed and keeps what was read. */
    public void loadAttributes() {
        attributes = new AttributeList();
        try {
            readAttributes(storagePath + "suite.utf", attributes);
        } catch (Exception e) {
            if (DEBUG) {
                e.printStackTrace();
            }
        }
    }

    /** Appends every key and value pair of an attribute file to list, until its end. */
    public static void readAttributes(String path, AttributeList list) throws IOException {
        DataInputStream in = SuiteFiles.openDataInput(path);
        try {
            synchronized (list) {
                for (;;) {
                    String key;
                    try {
                        key = in.readUTF();
                    } catch (EOFException e) {
                        return;
                    }
                    list.add(key, in.readUTF());
                }
            }
        } finally {
            SuiteFiles.closeQuietly(in);
        }
    }

    /**
     * Writes an attribute file for the suite with storage prefix prefix through the atomic
     * replace: a kill leaves the old attributes or the new ones, never none.
     */
    public static void writeAttributes(String prefix, final AttributeList list) throws IOException {
        SuiteFiles.writeAtomically(prefix + "suite.utf", new SuiteFiles.Writer() {
            public void writeTo(DataOutputStream out) throws IOException {
                synchronized (list) {
                    for (int i = 0; i < list.size(); i++) {
                        out.writeUTF(list.getKeyAt(i));
                        out.writeUTF(list.getValueAt(i));
                    }
                }
            }
        });
    }

    /** Opens the archive: ".jah" when it exists, else "suite.jar"; left null on failure. */
    public void openArchive() {
        if (archive != null) {
            return;
        }
        String jah = storagePath + ".jah";
        String path = SuiteFiles.exists(jah) ? jah : storagePath + "suite.jar";
        try {
            archive = JarLookup.openJarFile(path);
        } catch (IOException e) {
            closeArchive();
        }
    }

    /** Closes the archive when open. */
    public void closeArchive() {
        ZipArchiveReader a = archive;
        archive = null;
        if (a != null) {
            try {
                a.close();
            } catch (RuntimeException e) {
                if (DEBUG) {
                    System.out.println(getClass().getName() + ": Caught exception while cleaning up.");
                    e.printStackTrace();
                }
            }
        }
    }

    /**
     * Opens the archive and loads the code: the code image ".obj" against it, or, when there
     * is no usable image, the archive's classes compiled into memory.
     */
    public void loadCode() throws IOException {
        openArchive();
        if (archive == null) {
            throw new IOException(storagePath + "suite.jar");
        }
        CodeLoader loader = CodeLoader.get();
        if (loader == null) {
            throw new IOException("no code loader");
        }
        if (!loader.loadImageFile(storagePath + ".obj", archive)) {
            loader.compileInMemory(archive);
        }
    }

    /** Ends the run's use: no class source, the archive closed. */
    public void release() {
        ClassSource.install(null);
        closeArchive();
    }

    /** The bytes of a resource (a leading "/" dropped), or null. */
    public byte[] getResource(String name) {
        if (name.startsWith("/")) {
            name = name.substring(1);
        }
        try {
            if (archive != null) {
                return JarLookup.readJarEntry(archive, name, false);
            }
            return JarLookup.readEntryFromFile(storagePath + ".jah", name, false);
        } catch (IOException e) {
            return null;
        }
    }

    /** The storage prefix of the suite's files. */
    public String getStoragePath() {
        return storagePath;
    }

    /**
     * The suite's levels from its selector entry: its domain (or the forced one) and the
     * letters of the user's stored decisions.
     */
    public DomainPermissions getDomainPermissions() {
        if (permissions == null) {
            String forced = forcedDomain();
            DomainPermissions p = new DomainPermissions(forced != null ? forced : suiteNode.domain,
                    suiteNode.permissions, suiteNode.fgPermissions);
            if (hasPushGrant()) {
                grantPushForSession(p);
            }
            permissions = p;
        }
        return permissions;
    }

    /**
     * The push grant step: the user allowed the push launch of this run "for this session", so
     * the auto-invocation group holds the session answer while the suite runs; nothing is saved.
     */
    public static void grantPushForSession(DomainPermissions p) {
        try {
            p.setGroupMode(PermissionTable.GROUP_AUTO_INVOCATION, PermissionTable.MODE_SESSION, null);
        } catch (IOException e) {
            // nothing is written without a store
        }
    }

    /** Whether this run was launched by a push the user allowed for the session, for this suite. */
    private boolean hasPushGrant() {
        AmsCommandLine st = Main.commandState;
        return st != null && st.grantAutoInvocation && st.command == AmsCommandLine.RUN
                && storageName != null && storageName.equals(st.storageName);
    }

    /** The store of permission letters of a suite's selector entry (the push answer's record). */
    static PermissionChoiceStore choiceStore(final SelectorNode suite) {
        return new PermissionChoiceStore() {
            public void savePermissionChoices(String permissionLetters, String groupLetters) throws IOException {
                synchronized (SelectorStream.lock) {
                    suite.permissions = permissionLetters;
                    suite.fgPermissions = groupLetters;
                    SelectorStream.save(suite);
                }
            }
        };
    }

    /** Records a decision for a group and saves the letters in the selector entry. */
    public void setGroupMode(int group, int mode) throws IOException {
        getDomainPermissions().setGroupMode(group, mode, this);
    }

    /** Keeps the letters in the suite's selector entry and saves the selector. */
    public void savePermissionChoices(String permissionLetters, String groupLetters) throws IOException {
        choiceStore(suiteNode).savePermissionChoices(permissionLetters, groupLetters);
    }

    /** Bytes of all the suite's stored files. */
    public int getStorageSize() {
        return suiteNode.storageSize();
    }

    /** The attribute "MIDlet-Jad-URL", or null. */
    public String getInstalledFrom() {
        return attributes.get("MIDlet-Jad-URL");
    }

    /** Whether the suite is signed ("MIDlet-Jar-RSA-SHA1" present). */
    public boolean isSigned() {
        return attributes.get("MIDlet-Jar-RSA-SHA1") != null;
    }
}
