/*
 * Finding an entry of a JAR by name (exactly, or ignoring ASCII case only) and reading it as
 * bytes or as a stream. Reads through these operations always check the entry's CRC-32.
 */
package com.zelk.io;

import com.zelk.system.TextUtil;
import java.io.IOException;
import java.io.InputStream;

public final class JarLookup {
    /** No instances. */
    private JarLookup() {
    }

    /** The first entry in directory order named name; null when none (or no directory). */
    public static ArchiveEntry findJarEntry(ZipArchiveReader r, String name, boolean ignoreCase) {
        ArchiveEntry[] all = r.entries();
        if (all == null) {
            return null;
        }
        for (int i = 0; i < all.length; i++) {
            String n = all[i].name;
            if (ignoreCase ? TextUtil.equalsIgnoreCaseAscii(n, name) : n.equals(name)) {
                return all[i];
            }
        }
        return null;
    }

    /** The named entry as a stream, or null when there is none. */
    public static InputStream openJarEntry(ZipArchiveReader r, String name, boolean ignoreCase) throws IOException {
        return r.openEntry(findJarEntry(r, name, ignoreCase));
    }

    /** The named entry's bytes (range receives their start and length), CRC checked; or null. */
    public static byte[] readJarEntry(ZipArchiveReader r, String name, boolean ignoreCase, int[] range)
            throws IOException {
        return r.readEntry(findJarEntry(r, name, ignoreCase), range, true);
    }

    /** Exactly the named entry's bytes, CRC checked; or null when there is none. */
    public static byte[] readJarEntry(ZipArchiveReader r, String name, boolean ignoreCase) throws IOException {
        int[] range = new int[2];
        byte[] data = readJarEntry(r, name, ignoreCase, range);
        if (data == null || (range[0] == 0 && range[1] == data.length)) {
            return data;
        }
        byte[] exact = new byte[range[1]];
        System.arraycopy(data, range[0], exact, 0, range[1]);
        return exact;
    }

    /** The named entry of the archive in s; s is closed afterwards. IOException when missing. */
    public static byte[] readEntryFromStream(InputStreamBase s, String name, boolean ignoreCase) throws IOException {
        return readAndClose(readerOver(s), name, ignoreCase);
    }

    /** A reader over the JAR file at path (the VM path form); IOException when it is no file. */
    public static ZipArchiveReader openJarFile(String path) throws IOException {
        InputStream in = NativeFile.openInputStream(path, NativeFile.READ, 0);
        if (in == null) {
            throw new IOException();
        }
        return readerOver((InputStreamBase) in);
    }

    /**
     * A reader over s, which reads its directory at once. When that fails (a heap that runs
     * out on a directory of many entries) s is closed before the failure goes on: an open file
     * could not be deleted, and the install that gave up on it would leave it behind.
     */
    private static ZipArchiveReader readerOver(InputStreamBase s) {
        boolean made = false;
        try {
            ZipArchiveReader r = new ZipArchiveReader(s);
            made = true;
            return r;
        } finally {
            if (!made) {
                try {
                    s.close();
                } catch (IOException e) {
                    // the failure that got here is the one to report
                }
            }
        }
    }

    /** The named entry of the JAR file at path; IOException when the file or entry is missing. */
    public static byte[] readEntryFromFile(String path, String name, boolean ignoreCase) throws IOException {
        return readAndClose(openJarFile(path), name, ignoreCase);
    }

    /** The named entry's exact bytes, then the reader closed; IOException when missing. */
    private static byte[] readAndClose(ZipArchiveReader r, String name, boolean ignoreCase) throws IOException {
        try {
            byte[] data = readJarEntry(r, name, ignoreCase);
            if (data == null) {
                throw new IOException();
            }
            return data;
        } finally {
            r.close();
        }
    }
}
