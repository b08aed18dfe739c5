/*
 * The "file" connection: one file or directory below a storage root, named by a file URL.
 * The URL path maps through the registry's roots to a native path; every file operation goes
 * through NativeFile. A connection never reaches the runtime's own folders (the system
 * folder with its certificate stores and wording files, the base directory, the security root
 * and the install folders, with everything below them), never leaves its root or the
 * data root through a symbolic link, and refuses names with NUL or control characters.
 */
package com.zelk.io;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Enumeration;
import java.util.Vector;

import javax.microedition.io.Connection;
import javax.microedition.io.file.ConnectionClosedException;
import javax.microedition.io.file.FileConnection;
import javax.microedition.io.file.IllegalModeException;

import com.zelk.net.ProtocolHandler;

public final class FileConnectionImpl extends NativeFile implements FileConnection, ProtocolHandler {
    /** "", "localhost" or the loopback address. */
    private String host;
    /** The URL path without the leading '/'; a directory ends with '/'. */
    private String urlPath;
    /** The native path up to and including the '/' before the final segment. */
    private String nativeParent;
    /** The URL path up to and including the '/' before the final segment ("" for a root). */
    private String parent;
    /** The final segment; a directory's ends with '/'. */
    private String name;
    /** Bit 0 reading allowed, bit 1 writing allowed. */
    private int access;

    /** A connection that openTarget opens. */
    public FileConnectionImpl() {
        super();
    }

    /** Opens the URL after "file:" in mode (READ, WRITE or both). */
    public Connection openTarget(String target, int mode, boolean timeouts) throws IOException {
        String[] split = FileNames.splitHost(FileNames.unescape(target));
        String path = split[1];
        FileNames.checkDotSegments(path);
        String nat = mapConfined(path);
        int type = NativeFile.getType(nat);
        if (type == 2 && !path.endsWith("/")) {
            path = path + "/";
            nat = nat + "/";
        } else if (type == 1 && path.endsWith("/")) {
            path = path.substring(0, path.length() - 1);
            nat = nat.substring(0, nat.length() - 1);
        }
        if (!NativeFile.checkName(nat, type)) {
            throw new IllegalArgumentException();
        }
        int newAccess = NativeFile.checkBaseDirAccess(nat);
        if ((newAccess & mode) == 0) {
            throw new SecurityException();
        }
        host = split[0];
        setNames(path, nat);
        access = newAccess;
        initFile(nat, mode);
        return this;
    }

    // ---- queries ----

    public long availableSize() {
        readCall();
        try {
            return NativeFile.availableSize(nativePath());
        } catch (IOException e) {
            return -1;
        }
    }

    public long totalSize() {
        readCall();
        try {
            return NativeFile.totalSize(nativePath());
        } catch (IOException e) {
            return -1;
        }
    }

    public long usedSize() {
        readCall();
        try {
            return NativeFile.usedSize(nativePath());
        } catch (IOException e) {
            return -1;
        }
    }

    public boolean canRead() {
        readCall();
        return NativeFile.canRead(nativePath());
    }

    public boolean canWrite() {
        readCall();
        return NativeFile.canWrite(nativePath());
    }

    public boolean isHidden() {
        readCall();
        return NativeFile.isHidden(nativePath());
    }

    public long lastModified() {
        readCall();
        return NativeFile.lastModified(nativePath());
    }

    public boolean exists() {
        readCall();
        return NativeFile.getType(nativePath()) != -1;
    }

    public boolean isDirectory() {
        readCall();
        return NativeFile.getType(nativePath()) == 2;
    }

    public long fileSize() throws IOException {
        requireAccess(READ);
        requireOpen();
        if (NativeFile.getType(nativePath()) == 2) {
            throw new IOException();
        }
        requireNotMode(WRITE);
        try {
            return NativeFile.fileSize(nativePath());
        } catch (IOException e) {
            return -1;
        }
    }

    public long directorySize(boolean includeSubDirs) throws IOException {
        requireAccess(READ);
        requireOpen();
        int type = NativeFile.getType(nativePath());
        if (type == 1) {
            throw new IOException();
        }
        if (type == -1) {
            return -1;
        }
        requireNotMode(WRITE);
        int size = NativeFile.directorySize(nativePath(), includeSubDirs);
        if (size < 0) {
            throw new IOException(nativePath());
        }
        return size;
    }

    public Enumeration list() throws IOException {
        return listMatching(null, false);
    }

    public Enumeration list(String filter, boolean includeHidden) throws IOException {
        if (filter == null) {
            throw new NullPointerException();
        }
        return listMatching(filter, includeHidden);
    }

    // ---- changes ----

    public void create() throws IOException {
        writeCall();
        if (NativeFile.getType(nativePath()) != -1 || urlPath.endsWith("/")
            || NativeFile.getType(nativeParent) != 2) {
            throw new IOException();
        }
        open(getMode());
        closeHandle();
    }

    public void mkdir() throws IOException {
        requireAccess(WRITE);
        requireOpen();
        if (NativeFile.getType(nativePath()) != -1) {
            throw new IOException();
        }
        requireNotMode(READ);
        if (NativeFile.getType(nativeParent) != 2) {
            throw new IOException();
        }
        if (!urlPath.endsWith("/")) {
            setNativePath(nativePath() + "/");
            setNames(urlPath + "/", nativePath());
        }
        NativeFile.mkdir(withoutSlash(nativePath()));
    }

    public void delete() throws IOException {
        writeCall();
        if (NativeFile.getType(nativePath()) == -1) {
            throw new IOException();
        }
        if (NativeFile.isProtectedAncestor(nativePath())) {
            throw new SecurityException();
        }
        NativeFile.delete(withoutSlash(nativePath()));
    }

    public void rename(String newName) throws IOException {
        writeCall();
        if (newName == null) {
            throw new NullPointerException();
        }
        String n = FileNames.unescape(newName);
        FileNames.checkDotSegments(n);
        int type = NativeFile.getType(nativePath());
        if (!NativeFile.checkName(n, type)) {
            throw new IOException();
        }
        int slash = n.indexOf('/');
        if (slash >= 0 && slash != n.length() - 1) {
            throw new IllegalArgumentException();
        }
        if (type == -1 || (type == 1 && n.endsWith("/"))) {
            throw new IOException();
        }
        if (type == 2 && !n.endsWith("/")) {
            n = n + "/";
        }
        String newPath = parent + n;
        String newNat = mapConfined(newPath);
        if ((NativeFile.checkBaseDirAccess(newNat) & getMode()) == 0 || NativeFile.isProtectedAncestor(nativePath())) {
            throw new SecurityException();
        }
        if (NativeFile.getType(newNat) != -1) {
            throw new IOException();
        }
        closeHandle();
        NativeFile.rename(withoutSlash(nativePath()), withoutSlash(newNat));
        setNativePath(newNat);
        setNames(newPath, newNat);
    }

    public void truncate(long byteOffset) throws IOException {
        writeCall();
        if (NativeFile.getType(nativePath()) != 1) {
            throw new IOException();
        }
        if (byteOffset < 0) {
            throw new IllegalArgumentException();
        }
        open(getMode());
        truncate(byteOffset > Integer.MAX_VALUE ? Integer.MAX_VALUE : (int) byteOffset);
    }

    public void setHidden(boolean hidden) throws IOException {
        prepareAttributeChange();
        if (!NativeFile.setHidden(nativePath(), hidden)) {
            throw new IOException();
        }
    }

    public void setReadable(boolean readable) throws IOException {
        prepareAttributeChange();
        if (!NativeFile.setReadable(nativePath(), readable)) {
            throw new IOException();
        }
    }

    public void setWritable(boolean writable) throws IOException {
        prepareAttributeChange();
        if (!NativeFile.setWritable(nativePath(), writable)) {
            throw new IOException();
        }
    }

    // ---- streams ----

    public InputStream openInputStream() throws IOException {
        requireAccess(READ);
        if (!isConnectionOpen() || NativeFile.getType(nativePath()) != 1) {
            throw new IOException();
        }
        requireNotMode(WRITE);
        return super.openInputStream();
    }

    public OutputStream openOutputStream() throws IOException {
        prepareOutput();
        return super.openOutputStream();
    }

    public OutputStream openOutputStream(long byteOffset) throws IOException {
        if (byteOffset < 0) {
            throw new IllegalArgumentException();
        }
        prepareOutput();
        return openFileOutputStream(byteOffset > Integer.MAX_VALUE ? Integer.MAX_VALUE : (int) byteOffset);
    }

    // ---- names ----

    public String getName() {
        return parent.length() == 0 ? "" : name;
    }

    public String getPath() {
        return "/" + (parent.length() == 0 ? name : parent);
    }

    public String getURL() {
        return "file://" + host + "/" + FileNames.escape(urlPath);
    }

    public boolean isOpen() {
        return isConnectionOpen();
    }

    public void setFileConnection(String fileName) throws IOException {
        requireOpen();
        if (fileName == null) {
            throw new NullPointerException();
        }
        if (NativeFile.getType(nativePath()) != 2) {
            throw new IOException();
        }
        String newPath;
        if (fileName.equals("..")) {
            if (parent.length() == 0) {
                throw new IOException();
            }
            newPath = parent;
        } else {
            String n = FileNames.unescape(fileName);
            FileNames.checkDotSegments(n);
            if (!NativeFile.checkName(n, n.endsWith("/") ? 2 : 1)) {
                throw new IOException();
            }
            int slash = n.indexOf('/');
            if (slash >= 0 && slash != n.length() - 1) {
                throw new IllegalArgumentException();
            }
            String entry = findEntry(n);
            if (entry == null) {
                throw new IllegalArgumentException();
            }
            newPath = urlPath + entry;
        }
        String newNat = mapConfined(newPath);
        int newAccess = NativeFile.checkBaseDirAccess(newNat);
        if ((newAccess & getMode()) == 0) {
            throw new SecurityException();
        }
        setNativePath(newNat);
        setNames(newPath, newNat);
        access = newAccess;
    }

    // ---- helpers ----

    /** The native path of a URL path, refused (SecurityException) when it leaves its root. */
    private static String mapConfined(String path) {
        String[] mapped = FileSystemRegistryImpl.getInstance().mapWithRoot(path);
        if (!NativeFile.isConfined(mapped[0], mapped[1])) {
            throw new SecurityException();
        }
        return mapped[0];
    }

    /** Sets path, name, parent and native parent from a URL path and its native path. */
    private void setNames(String path, String nat) {
        urlPath = path;
        int end = path.endsWith("/") ? path.length() - 1 : path.length();
        int slash = end > 0 ? path.lastIndexOf('/', end - 1) : -1;
        parent = path.substring(0, slash + 1);
        name = path.substring(slash + 1);
        int nend = nat.endsWith("/") ? nat.length() - 1 : nat.length();
        int nslash = nend > 0 ? nat.lastIndexOf('/', nend - 1) : -1;
        nativeParent = nat.substring(0, nslash + 1);
    }

    /** The directory's entries (final segments) that match filter (null: all), as an Enumeration. */
    private Enumeration listMatching(String filter, boolean includeHidden) throws IOException {
        requireAccess(READ);
        requireOpen();
        if (NativeFile.getType(nativePath()) != 2) {
            throw new IOException();
        }
        requireNotMode(WRITE);
        String f = null;
        if (filter != null) {
            f = FileNames.unescape(filter);
            FileNames.checkDotSegments(f);
            if (!NativeFile.checkName(f, 3) || f.indexOf('/') >= 0) {
                throw new IllegalArgumentException();
            }
        }
        Vector entries = NativeFile.listEntries(nativePath(), false);
        Vector result = new Vector(10);
        for (int i = 0; i < entries.size(); i++) {
            String entry = (String) entries.elementAt(i);
            if (!includeHidden && NativeFile.isHidden(entry)) {
                continue;
            }
            String segment = FileNames.finalSegment(entry);
            if (f != null && !FileNames.matches(segment, f)) {
                continue;
            }
            result.addElement(segment);
        }
        return result.elements();
    }

    /** The entry of this directory named n (a directory may be named without its '/'), or null. */
    private String findEntry(String n) throws IOException {
        Vector entries = NativeFile.listEntries(nativePath(), false);
        for (int i = 0; i < entries.size(); i++) {
            String segment = FileNames.finalSegment((String) entries.elementAt(i));
            if (segment.equals(n) || segment.equals(n + "/")) {
                return segment;
            }
        }
        return null;
    }

    /** The checks of an attribute change; IOException for a missing target. */
    private void prepareAttributeChange() throws IOException {
        requireAccess(WRITE);
        requireOpen();
        if (NativeFile.getType(nativePath()) == -1) {
            throw new IOException();
        }
        requireNotMode(READ);
    }

    /** The checks of opening an output stream. */
    private void prepareOutput() throws IOException {
        requireAccess(WRITE);
        if (!isConnectionOpen() || NativeFile.getType(nativePath()) != 1) {
            throw new IOException();
        }
        requireNotMode(READ);
    }

    /** The checks of a reading query: access, open, not write-only. */
    private void readCall() {
        requireAccess(READ);
        requireOpen();
        requireNotMode(WRITE);
    }

    /** The checks of a writing call: access, open, not read-only. */
    private void writeCall() {
        requireAccess(WRITE);
        requireOpen();
        requireNotMode(READ);
    }

    /** SecurityException unless access has bit. */
    private void requireAccess(int bit) {
        if ((access & bit) == 0) {
            throw new SecurityException();
        }
    }

    /** ConnectionClosedException once closed. */
    private void requireOpen() {
        if (!isConnectionOpen()) {
            throw new ConnectionClosedException();
        }
    }

    /** IllegalModeException when the connection was opened in exactly mode m. */
    private void requireNotMode(int m) {
        if (m != 0 && getMode() == m) {
            throw new IllegalModeException();
        }
    }

    /** A path without its final '/'. */
    private static String withoutSlash(String path) {
        return path.endsWith("/") && path.length() > 1 ? path.substring(0, path.length() - 1) : path;
    }
}
