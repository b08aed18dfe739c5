/*
 * Where installed suites keep their files: every name lies directly in the base directory of
 * suite storage ("File.basedir") and a suite's files share its storage name as prefix. The
 * file operations are serialized on this class; deletions never fail loudly, moves and opens
 * throw IOException.
 */
package com.zelk.ams;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Vector;

import com.zelk.io.NativeFile;

public final class SuiteFiles {
    /** The base directory, read once. */
    private static String base;

    /** No instances. */
    private SuiteFiles() {
    }

    /** The property "File.basedir". */
    public static String baseDir() {
        return System.getProperty("File.basedir");
    }

    /** The base directory, cached on first use ("" when the property is missing). */
    private static String cachedBase() {
        if (base == null) {
            String b = baseDir();
            base = b == null ? "" : b;
        }
        return base;
    }

    /** Makes the base directory and its parents where they are missing (a fresh data root). */
    public static void makeBaseDirectory() throws IOException {
        String b = cachedBase();
        for (int at = b.indexOf('/', 1); at > 0; at = b.indexOf('/', at + 1)) {
            String dir = b.substring(0, at);
            if (NativeFile.getType(dir) == -1) {
                NativeFile.mkdir(dir);
            }
        }
    }

    /** Base directory + name. */
    public static String suiteStoragePath(String name) {
        return cachedBase() + name;
    }

    /** The same for a name in the storage place of a root node (the node is not consulted). */
    public static String storagePath(SelectorNode root, String name) {
        return suiteStoragePath(name);
    }

    /** Base directory + the node's storage name, or the base directory without one. */
    public static String suitePath(SelectorNode node) {
        String s = node == null ? null : node.storageName;
        return s == null ? cachedBase() : cachedBase() + s;
    }

    /** The property "Ams.pending-install-dir", or "". */
    public static String pendingInstallDir() {
        String d = System.getProperty("Ams.pending-install-dir");
        return d == null ? "" : d;
    }

    /** Whether path is a regular file. */
    public static synchronized boolean exists(String path) {
        return NativeFile.isFile(path);
    }

    /** Deletes the file; failures are swallowed. */
    public static synchronized void delete(String path) {
        try {
            NativeFile.delete(path);
        } catch (IOException e) {
            // a file that cannot go stays; deletions never fail loudly
        }
    }

    /**
     * Moves from over to (nothing when the names are equal) in one step: a kill leaves the
     * old or the new target, never none.
     */
    public static synchronized void replace(String from, String to) throws IOException {
        if (from.equals(to)) {
            return;
        }
        NativeFile.replaceAtomically(from, to);
    }

    /** The stored files whose path begins with prefix and has no further "/". */
    public static synchronized Vector list(String prefix) {
        try {
            Vector found = NativeFile.list(prefix);
            Vector result = new Vector(10, 0);
            for (int i = 0; i < found.size(); i++) {
                result.addElement(found.elementAt(i));
            }
            return result;
        } catch (IOException e) {
            return new Vector(10, 0);
        }
    }

    /**
     * Deletes every name that begins with prefix: with onlyFlat only names without a further
     * "/"; otherwise directories below are emptied and deleted as well. An empty prefix or one
     * that is a whole directory deletes nothing: a suite prefix names files, never a folder.
     */
    public static synchronized void deleteAll(String prefix, boolean onlyFlat) {
        if (prefix == null || prefix.length() == 0 || prefix.endsWith("/")) {
            return;
        }
        deleteBelow(prefix, onlyFlat);
    }

    /** The body of deleteAll. */
    private static void deleteBelow(String prefix, boolean onlyFlat) {
        Vector entries;
        try {
            entries = NativeFile.listEntries(prefix, false);
        } catch (IOException e) {
            return;
        }
        for (int i = 0; i < entries.size(); i++) {
            String p = (String) entries.elementAt(i);
            if (!p.startsWith(prefix)) {
                continue;
            }
            boolean directory = p.endsWith("/");
            if (directory) {
                if (onlyFlat) {
                    continue;
                }
                emptyDirectory(p);
                p = p.substring(0, p.length() - 1);
            }
            try {
                NativeFile.delete(p);
            } catch (IOException e) {
                // stays
            }
        }
    }

    /** Deletes everything inside dir (ending in "/"). */
    private static void emptyDirectory(String dir) {
        Vector entries;
        try {
            entries = NativeFile.listEntries(dir, false);
        } catch (IOException e) {
            return;
        }
        for (int i = 0; i < entries.size(); i++) {
            String p = (String) entries.elementAt(i);
            if (p.endsWith("/")) {
                emptyDirectory(p);
                p = p.substring(0, p.length() - 1);
            }
            try {
                NativeFile.delete(p);
            } catch (IOException e) {
                // stays
            }
        }
    }

    /** An input stream over a file; IOException when it is not a file. */
    public static InputStream openInput(String path) throws IOException {
        InputStream in;
        try {
            in = NativeFile.openInputStream(path, NativeFile.READ, 0);
        } catch (IllegalArgumentException e) {
            throw new IOException(path);
        }
        if (in == null) {
            throw new IOException(path);
        }
        return in;
    }

    /**
     * A new file for writing (an existing one is deleted first); StoreWriteException when the
     * store will not take it.
     */
    public static OutputStream openOutput(String path) throws IOException {
        try {
            OutputStream out;
            try {
                if (exists(path)) {
                    NativeFile.delete(path);
                }
                out = NativeFile.openOutputStream(path, NativeFile.WRITE, 0);
            } catch (IOException e) {
                out = null;  // a folder that refuses the file, or something in its way
            }
            if (out == null) {
                throw new StoreWriteException(path);
            }
            return out;
        } catch (IllegalArgumentException e) {
            throw new IOException("illegal argument: " + path);
        }
    }

    /** openInput wrapped in a DataInputStream. */
    public static DataInputStream openDataInput(String path) throws IOException {
        return new DataInputStream(openInput(path));
    }

    /** openOutput wrapped in a DataOutputStream. */
    public static DataOutputStream openDataOutput(String path) throws IOException {
        return new DataOutputStream(openOutput(path));
    }

    /** openInput of the base directory + name. */
    public static InputStream openStorageInput(String name) throws IOException {
        return openInput(suiteStoragePath(name));
    }

    /** What writeAtomically adds to a path to name its temporary file. */
    public static final String TEMP_SUFFIX = ".tmp";

    /**
     * Writes path through a temporary file beside it (path + TEMP_SUFFIX) that then takes its
     * place, so that a kill leaves the old or the new content whole, and at worst the
     * temporary file, which the store's next load may delete. The writer fills the stream.
     */
    public static void writeAtomically(String path, Writer writer) throws IOException {
        String temp = path + TEMP_SUFFIX;
        DataOutputStream out = openDataOutput(temp);
        try {
            writer.writeTo(out);
            out.close();
        } catch (IOException e) {
            closeQuietly(out);
            delete(temp);
            throw e;
        }
        replace(temp, path);
    }

    /** What writeAtomically asks to fill a file. */
    public interface Writer {
        /** Writes the whole content. */
        void writeTo(DataOutputStream out) throws IOException;
    }

    /** Copies a stored file with progress reports (answers ignored); both streams closed on every path. */
    public static void copyFile(String from, String to, InstallCallbacks callbacks) throws IOException {
        InputStream in = openInput(from);
        OutputStream out = null;
        try {
            out = openOutput(to);
            int size = NativeFile.fileSize(from);
            byte[] buffer = new byte[1024];
            long copied = 0;
            for (int n = in.read(buffer); n >= 0; n = in.read(buffer)) {
                out.write(buffer, 0, n);
                copied += n;
                if (callbacks != null && size > 0) {
                    callbacks.setProgress((int) (100 * copied / size));
                }
            }
            out.close();
            out = null;
        } finally {
            closeQuietly(in);
            closeQuietly(out);
        }
    }

    /** Copies in to out until the end of in through a 512-byte buffer. */
    public static void copy(InputStream in, OutputStream out) throws IOException {
        byte[] buffer = new byte[512];
        for (int n = in.read(buffer); n >= 0; n = in.read(buffer)) {
            out.write(buffer, 0, n);
        }
    }

    /** Closes a stream, if any, swallowing IOException. */
    public static void closeQuietly(InputStream in) {
        if (in != null) {
            try {
                in.close();
            } catch (IOException e) {
                // nothing to do
            }
        }
    }

    /** Closes a stream, if any, swallowing IOException. */
    public static void closeQuietly(OutputStream out) {
        if (out != null) {
            try {
                out.close();
            } catch (IOException e) {
                // nothing to do
            }
        }
    }

    /** Free bytes of the storage volume; 0 when unknown. */
    public static int availableSpace() {
        try {
            return NativeFile.availableSize(suiteStoragePath("foo.jar"));
        } catch (IOException e) {
            return 0;
        }
    }

    /** The same for the storage place of a root node. */
    public static int availableSpace(SelectorNode root) {
        return availableSpace();
    }

    /** path when no file has it; else the first free "base(n)ext" for n = 1, 2, ... */
    public static String uniqueName(String path) {
        if (NativeFile.getType(path) == -1) {
            return path;
        }
        String stem = stripExtension(path);
        String ext = extension(path);
        for (int n = 1;; n++) {
            String candidate = stem + "(" + n + ")" + ext;
            if (NativeFile.getType(candidate) == -1) {
                return candidate;
            }
        }
    }

    /** The part before the last "/", or "". */
    public static String dirName(String path) {
        int at = path.lastIndexOf('/');
        return at < 0 ? "" : path.substring(0, at);
    }

    /** The part after the last "/", or the whole string. */
    public static String fileName(String path) {
        return path.substring(path.lastIndexOf('/') + 1);
    }

    /** The part before the last ".", or the whole string. */
    public static String stripExtension(String path) {
        int at = path.lastIndexOf('.');
        return at < 0 ? path : path.substring(0, at);
    }

    /** The part from the last "." on, or "". */
    public static String extension(String path) {
        int at = path.lastIndexOf('.');
        return at < 0 ? "" : path.substring(at);
    }

    /** Diagnoses an unusable file into the application manager's diagnostic texts. */
    public static void checkFile(String path) {
        try {
            if (!NativeFile.isFile(path)) {
                Main.addDiagnostic("File: missing: " + path);
            }
            if (!NativeFile.canRead(path)) {
                Main.addDiagnostic("File: no read access: " + path);
            }
            if (!NativeFile.canWrite(path)) {
                Main.addDiagnostic("File: no write access: " + path);
            }
        } catch (RuntimeException e) {
            Main.addDiagnostic("File: unknown io error: " + path + "  " + e.toString());
        }
    }
}
