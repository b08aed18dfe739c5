/*
 * The installer's checks of a suite's JAR before anything is taken from it: no two entries may
 * share bytes, and every entry must read back whole (the sizes its directory claims true, its
 * CRC right), so that a damaged or lying archive is refused as one rather than failing
 * somewhere inside the compiler (or inflating one entry once per directory entry); and a
 * MIDlet class must be a class of the JAR itself, never a class of the runtime that a suite
 * names to run it under its own identity. Entries stream through the check in pieces, so a
 * resource of any size is checked in the same small heap.
 */
package com.zelk.ams;

import java.io.IOException;

import com.zelk.io.ArchiveEntry;
import com.zelk.io.JarLookup;
import com.zelk.io.ZipArchiveReader;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;

final class SuiteArchive {
    /** The manifest's entry name. */
    static final String MANIFEST = "META-INF/MANIFEST.MF";

    /** Static operations only. */
    private SuiteArchive() {
    }

    /**
     * Checks every entry of the JAR at path (its range apart from every other's, then length
     * and CRC, streamed) and returns the manifest's bytes (null when the JAR has none). Any
     * entry that overlaps another or does not read back as its directory says is an
     * IOException naming it; so is a directory that cannot be read and a manifest longer than
     * manifestLimit bytes.
     */
    static byte[] readAllEntries(String path, int manifestLimit) throws IOException {
        ZipArchiveReader jar = JarLookup.openJarFile(path);
        try {
            ArchiveEntry[] entries = jar.entries();
            if (entries == null) {
                throw new IOException("unreadable directory");
            }
            // Before any entry is inflated: entries that share bytes would have the loop below
            // inflate the same data once per directory entry.
            jar.checkEntryRanges();
            byte[] manifest = null;
            for (int i = 0; i < entries.length; i++) {
                ArchiveEntry e = entries[i];
                try {
                    jar.checkEntry(e);
                } catch (IOException x) {
                    throw new IOException(e.name + ": " + x.getMessage());
                }
                if (manifest == null && MANIFEST.equals(e.name)) {
                    manifest = readManifest(jar, e, manifestLimit);
                }
            }
            return manifest;
        } finally {
            jar.close();
        }
    }

    /** The bytes of the manifest entry e, whose check passed; at most limit of them. */
    private static byte[] readManifest(ZipArchiveReader jar, ArchiveEntry e, int limit) throws IOException {
        if (e.size > limit) {
            throw new IOException(e.name + ": larger than " + limit + " bytes");
        }
        int[] range = new int[2];
        byte[] data = jar.readEntry(e, range, true);
        if (data == null) {
            throw new IOException(e.name + ": unreadable");
        }
        byte[] manifest = new byte[range[1]];
        System.arraycopy(data, range[0], manifest, 0, range[1]);
        return manifest;
    }

    /**
     * Why className cannot be a MIDlet of the JAR at path, or null when it can: the JAR must
     * hold its class file, and the runtime must not have a class of that name (the device
     * never defines a suite class over one, so the runtime's class would run instead).
     */
    static String foreignClass(String path, String className) throws IOException {
        if (className.indexOf('/') >= 0 || className.startsWith("[")) {
            return "not a class name: " + className;
        }
        ZipArchiveReader jar = JarLookup.openJarFile(path);
        try {
            if (JarLookup.findJarEntry(jar, className.replace('.', '/') + ".class", false) == null) {
                return "no class " + className + " in the JAR";
            }
        } finally {
            jar.close();
        }
        ClassDescriptor c = VM.loadClass(className, false);
        if (c != null && c.isPrepared() && (c.flags & ClassDescriptor.LOADED) == 0) {
            return "class " + className + " belongs to the runtime";
        }
        return null;
    }
}
