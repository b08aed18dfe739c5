/*
 * The one door of Java code to files: a connection over one path (UTF-16 with '/'
 * separators) with an optional open native file, its input and output streams, and the
 * static path operations (listing, rename, delete, sizes, attributes, names). Every file
 * operation goes through the natives of this class to the file-system port, which keeps the
 * storage quota and confines every path to the device's data root.
 *
 * The native file opens with the first stream (or an explicit open) and closes once the
 * connection and all its streams are closed, when its path is renamed or deleted, or when
 * the collector finds the object unreachable (its finalize closes the handle). The natives
 * read the fields nativeOpen, path and fileHandle at the offsets of the layout table (the
 * image builder checks them): keep the order.
 */
package com.zelk.io;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.lang.ref.WeakReference;
import java.util.Vector;
import javax.microedition.io.ContentConnection;
import javax.microedition.io.StreamConnection;

import com.zelk.system.Finalizable;

public class NativeFile implements StreamConnection, ContentConnection, Finalizable {
    /** Mode bit: the file is read. */
    public static final int READ = 1;
    /** Mode bit: the file is written (and created when missing). */
    public static final int WRITE = 2;
    /** Both mode bits. */
    public static final int READ_WRITE = 3;
    /** Results of the natives that open, write, seek and flush: the storage is full. */
    private static final int NO_SPACE = -4;
    /** The same: the file or its folder cannot be written. */
    private static final int NOT_WRITABLE = -5;

    /** Files whose native file is open, as weak references (an open file may still be collected). */
    private static final Vector OPEN_FILES = new Vector(8);
    /** Characters of one listing entry. */
    private static final int LIST_BUFFER = 1024;

    private int streamCount;
    private NativeFileInputStream inputStream;
    private NativeFileOutputStream outputStream;
    private byte connectionOpen;
    private int handlePosition;
    private int readPosition;
    private int writePosition;
    private int length;
    /** Returned by getEncoding; set by subclasses that know it. */
    protected String encoding;
    /** Returned by getType; set by subclasses that know it. */
    protected String type;
    private byte nativeOpen;
    private int mode;
    private String path;
    private int fileHandle;
    /** Counts closes of the native file: a range stream from before a close stays unusable. */
    private int handleGeneration;

    /** A connection over path in mode (READ, WRITE or both); nothing is opened yet. */
    public NativeFile(String path, int mode) {
        if (path == null) {
            throw new NullPointerException();
        }
        this.path = path;
        this.mode = mode;
        length = -1;
        connectionOpen = 1;
    }

    /** A connection without a path yet; a subclass sets it with initFile before any use. */
    protected NativeFile() {
        length = -1;
    }

    /** Sets path and mode and marks the connection open (nothing is opened yet). */
    protected void initFile(String path, int mode) {
        if (path == null) {
            throw new NullPointerException();
        }
        this.path = path;
        this.mode = mode;
        length = -1;
        connectionOpen = 1;
    }

    /** Points the connection at another path; the native file must not be open. */
    protected void setNativePath(String path) throws IOException {
        if (path == null) {
            throw new NullPointerException();
        }
        if (nativeOpen != 0) {
            throw new IOException(this.path);
        }
        this.path = path;
    }

    /** Whether the connection is open (not closed yet). */
    public boolean isConnectionOpen() {
        return connectionOpen != 0;
    }

    /** The access mode (READ, WRITE or both). */
    public int getMode() {
        return mode;
    }

    /** The path of this connection. */
    public String getPath() {
        return path;
    }

    /** The native path (the path a subclass may present differently through getPath). */
    public final String nativePath() {
        return path;
    }

    /** Opens the native file in mode unless it is open; IOException (the path) when it fails. */
    public void open(int mode) throws IOException {
        if (nativeOpen != 0) {
            return;
        }
        int result = nOpen(this, mode);
        if (result != 0 || nativeOpen == 0) {
            throw failure((mode & WRITE) != 0 ? result : -1);
        }
        handlePosition = 0;
        int size = nFileSize(path);
        length = size < 0 ? 0 : size;
        register(this);
    }

    /** Opens the input stream of the connection (one at a time). */
    public InputStream openInputStream() throws IOException {
        return openFileInputStream();
    }

    /** The input stream of the connection as its own type. */
    public NativeFileInputStream openFileInputStream() throws IOException {
        requireOpenConnection();
        if ((mode & READ) == 0 || inputStream != null) {
            throw new IOException(path);
        }
        readPosition = 0;
        open(mode);
        inputStream = new NativeFileInputStream(this, 0, -1, handleGeneration);
        streamCount++;
        return inputStream;
    }

    /** The input stream wrapped in a DataInputStream. */
    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    /** Opens the output stream of the connection (one at a time); it writes from offset 0. */
    public OutputStream openOutputStream() throws IOException {
        return openFileOutputStream();
    }

    /** The output stream of the connection as its own type. */
    public NativeFileOutputStream openFileOutputStream() throws IOException {
        requireOpenConnection();
        if ((mode & WRITE) == 0 || outputStream != null) {
            throw new IOException(path);
        }
        writePosition = 0;
        open(mode);
        outputStream = new NativeFileOutputStream(this);
        streamCount++;
        return outputStream;
    }

    /** The output stream wrapped in a DataOutputStream. */
    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    /** Closes the connection; the native file closes once no stream is left. */
    public void close() throws IOException {
        if (connectionOpen == 0) {
            return;
        }
        connectionOpen = 0;
        if (streamCount == 0) {
            closeHandle();
        }
    }

    /** The file's length, or -1 when it cannot be read. */
    public long getLength() {
        if (nativeOpen != 0) {
            return length;
        }
        return nFileSize(path);
    }

    /** The content type (null unless a subclass knows it). */
    public String getType() {
        return type;
    }

    /** The content encoding (null unless a subclass knows it). */
    public String getEncoding() {
        return encoding;
    }

    /** The cached length of the open file; else the size on disk, -1 when it cannot be read. */
    public int length() {
        if (nativeOpen != 0) {
            return length;
        }
        return nFileSize(path);
    }

    /** Sets where the next read and the next write begin (the handle moves when they run). */
    public synchronized void setPosition(int position) throws IOException {
        if (position < 0) {
            throw new IOException(path);
        }
        readPosition = position;
        writePosition = position;
    }

    /** Moves the native handle to position; a position beyond the end grows a writable file. */
    public synchronized void seek(int position) throws IOException {
        requireNativeOpen();
        if (position < 0 || ((mode & WRITE) == 0 && position > length)) {
            throw new IOException(path);
        }
        moveHandle(position);
    }

    /** Reads at most len bytes at the read position into b[off..]; -1 at the end of the file. */
    public synchronized int read(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException(path);
        }
        if (len == 0) {
            return 0;
        }
        requireNativeOpen();
        // The end is known without the handle: moving it past the end would grow the file.
        if (readPosition >= length) {
            return -1;
        }
        if (handlePosition != readPosition) {
            moveHandle(readPosition);
        }
        int n = Math.min(len, length - readPosition);
        int result = nRead(this, b, off, n);
        if (result == -3) {
            return -1;
        }
        if (result < 0 || result > n) {
            throw new IOException(path);
        }
        handlePosition += result;
        readPosition += result;
        return result;
    }

    /** Writes len bytes of b[off..] at the write position. */
    public synchronized void write(byte[] b, int off, int len) throws IOException {
        if (len == 0) {
            return;
        }
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException(path);
        }
        requireNativeOpen();
        if (handlePosition != writePosition) {
            moveHandle(writePosition);
        }
        while (len > 0) {
            int result = nWrite(this, b, off, len);
            // Nothing written would loop for ever: a stalled write is a failed one.
            if (result <= 0 || result > len) {
                throw failure(result);
            }
            off += result;
            len -= result;
            handlePosition += result;
            writePosition += result;
            if (writePosition > length) {
                length = writePosition;
            }
        }
    }

    /** Writes the platform's buffers of the open file. */
    public synchronized void flush() throws IOException {
        if (nativeOpen == 0) {
            return;
        }
        int result = nFlush(this);
        if (result != 0) {
            throw failure(result);
        }
    }

    /** Cuts the file to newLength bytes; a length not below the current one changes nothing. */
    public synchronized void truncate(int newLength) throws IOException {
        requireNativeOpen();
        if ((mode & WRITE) == 0 || newLength < 0) {
            throw new IOException(path);
        }
        if (newLength >= length) {
            return;
        }
        flush();
        int result = nTruncate(this, newLength);
        if (result != 0) {
            throw new IOException(path);
        }
        length = newLength;
        if (handlePosition > newLength) {
            handlePosition = newLength;
        }
    }

    /** Flushes and closes the native file when it is open; IOException when the close fails. */
    public synchronized void closeHandle() throws IOException {
        if (nativeOpen == 0) {
            return;
        }
        int flushed = nFlush(this);
        int result = nClose(this);
        nativeOpen = 0;
        handleGeneration++;
        unregister(this);
        handlePosition = 0;
        if (result != 0) {
            throw new IOException(path);
        }
    }

    /** Forgets a closed stream; the last one gone closes the file once the connection is closed. */
    public synchronized void streamClosed(Object stream) throws IOException {
        if (stream == null) {
            return;
        }
        if (stream == inputStream) {
            inputStream = null;
            streamCount--;
        } else if (stream instanceof NativeFileInputStream) {
            // A range stream: counted only while the native file it was opened on is open.
            if (!((NativeFileInputStream) stream).isOfGeneration(handleGeneration) || nativeOpen == 0) {
                return;
            }
            streamCount--;
        } else if (stream == outputStream) {
            outputStream = null;
            streamCount--;
        } else {
            return;
        }
        if (streamCount == 0 && connectionOpen == 0) {
            closeHandle();
        }
    }

    /** Flushes and forgets the output stream. */
    public synchronized void closeOutput() throws IOException {
        if (outputStream == null) {
            return;
        }
        try {
            flush();
        } finally {
            streamClosed(outputStream);
        }
    }

    /** The collector found the object unreachable: the open handle is released. */
    public void finalize() {
        nFinalize(this);
        nativeOpen = 0;
        unregister(this);
    }

    // ---- what the streams use ----

    /** Whether the connection's stream may still be used. */
    boolean usable(Object stream) {
        if (nativeOpen == 0) {
            return false;
        }
        if (stream == inputStream || stream == outputStream) {
            return true;
        }
        return stream instanceof NativeFileInputStream
            && ((NativeFileInputStream) stream).isOfGeneration(handleGeneration);
    }

    /** Reads at most len bytes at position into b[off..]; -1 at the end of the file. */
    synchronized int readAt(int position, byte[] b, int off, int len) throws IOException {
        if (position < 0) {
            throw new IOException(path);
        }
        readPosition = position;
        return read(b, off, len);
    }

    /** A further input stream over [start, end) of the open file (end -1: to the end). */
    synchronized NativeFileInputStream openRangeStream(int start, int end) throws IOException {
        requireNativeOpen();
        if (start < 0 || start > length || (end != -1 && (end < start || end > length))) {
            throw new IOException(path);
        }
        NativeFileInputStream s = new NativeFileInputStream(this, start, end, handleGeneration);
        streamCount++;
        return s;
    }

    /** The output stream positioned at offset, or at the end when offset lies beyond it. */
    public NativeFileOutputStream openFileOutputStream(int offset) throws IOException {
        if (offset < 0) {
            throw new IllegalArgumentException();
        }
        NativeFileOutputStream out = openFileOutputStream();
        synchronized (this) {
            int end = length < 0 ? 0 : length;
            writePosition = offset > end ? end : offset;
        }
        return out;
    }

    /** The read position. */
    int readPosition() {
        return readPosition;
    }

    /** The write position. */
    int writePosition() {
        return writePosition;
    }

    /** Moves the write position to position, growing the file when it lies beyond the end. */
    synchronized void setWritePosition(int position) throws IOException {
        seek(position);
        writePosition = position;
    }

    /** Extends or cuts the file to newLength; the write position stays within it. */
    synchronized void setLength(int newLength) throws IOException {
        if (newLength < 0) {
            throw new IOException(path);
        }
        if (newLength < length) {
            truncate(newLength);
        } else if (newLength > length) {
            seek(newLength);
        }
        if (writePosition > newLength) {
            writePosition = newLength;
        }
    }

    /** The cached length. */
    int cachedLength() {
        return length;
    }

    // ---- static path operations ----

    /** The entries of directory path that are files (each a full path). */
    public static Vector list(String path) throws IOException {
        return listEntries(path, true);
    }

    /**
     * The entries of directory path (ending in '/'), each as path + name with a '/' after a
     * directory; with filesOnly, subdirectories are left out.
     */
    public static Vector listEntries(String path, boolean filesOnly) throws IOException {
        if (path == null) {
            throw new NullPointerException();
        }
        Vector result = new Vector();
        int[] state = new int[2];
        char[] buffer = new char[LIST_BUFFER];
        nListOpen(state);
        try {
            for (;;) {
                int n = nListNext(path, buffer, state);
                if (n == 0) {
                    break;
                }
                if (n < 0 || n > buffer.length) {
                    throw new IOException(path);
                }
                String entry = new String(buffer, 0, n);
                if (!entry.startsWith(path)) {
                    continue;
                }
                if (filesOnly && entry.indexOf('/', path.length()) >= 0) {
                    continue;
                }
                result.addElement(entry);
            }
        } finally {
            nListClose(state);
        }
        return result;
    }

    /** Renames oldPath to newPath (which must not exist); open files of oldPath are closed first. */
    public static void rename(String oldPath, String newPath) throws IOException {
        if (newPath == null) {
            throw new NullPointerException();
        }
        closeOpenFiles(oldPath);
        int result = nRename(oldPath, newPath);
        if (result != 0) {
            throw new IOException(oldPath);
        }
    }

    /**
     * Puts the file tempPath in the place of targetPath so that a kill or a power loss leaves
     * the target whole, old or new: the temporary file's data reaches the disk, it is renamed
     * over the target (created when missing), and the directory is synced. Open files of both
     * paths are closed first. IOException when tempPath is not a file, the target is a
     * directory, both name one file, or the platform fails.
     */
    public static void replaceAtomically(String tempPath, String targetPath) throws IOException {
        if (tempPath == null || targetPath == null) {
            throw new NullPointerException();
        }
        if (tempPath.equals(targetPath)) {
            throw new IOException(targetPath);
        }
        closeOpenFiles(tempPath);
        closeOpenFiles(targetPath);
        if (nReplace(tempPath, targetPath) != 0) {
            throw new IOException(targetPath);
        }
    }

    /** Deletes a file or an empty directory; open files of the path are closed first. */
    public static void delete(String path) throws IOException {
        closeOpenFiles(path);
        int result = nDelete(path);
        if (result != 0) {
            throw new IOException(path);
        }
    }

    /** -1 missing, 1 file, 2 directory. */
    public static int getType(String path) {
        return nGetType(path);
    }

    /** Whether path is a file. */
    public static boolean isFile(String path) {
        return nGetType(path) == 1;
    }

    /** The size of a file; IOException for a directory or a missing file. */
    public static int fileSize(String path) throws IOException {
        int size = nFileSize(path);
        if (size < 0) {
            throw new IOException(path);
        }
        return size;
    }

    /** The bytes of the volume holding path, limited to the storage quota. */
    public static int totalSize(String path) throws IOException {
        int size = nTotalSize(path);
        if (size < 0) {
            throw new IOException(path);
        }
        return size;
    }

    /** Total minus available bytes. */
    public static int usedSize(String path) throws IOException {
        return totalSize(path) - availableSize(path);
    }

    /** The bytes still free for the directory of path within the storage quota. */
    public static int availableSize(String path) throws IOException {
        int size = nAvailableSize(path);
        if (size < 0) {
            throw new IOException(path);
        }
        return size;
    }

    /** Bytes of the files in directory path (and below it with includeSubdirectories); -1 on failure. */
    public static int directorySize(String path, boolean includeSubdirectories) {
        return nDirectorySize(path, includeSubdirectories);
    }

    /** Last-write time in ms since 1970; -1 when unknown. */
    public static long lastModified(String path) {
        return nLastModified(path);
    }

    /** Creates one directory. */
    public static void mkdir(String path) throws IOException {
        if (nMkdir(path) != 0) {
            throw new IOException(path);
        }
    }

    /** Whether path is hidden (false when it is missing). */
    public static boolean isHidden(String path) {
        return nIsHidden(path) == 0;
    }

    /** Sets or clears the hidden attribute; whether that succeeded. */
    public static boolean setHidden(String path, boolean hidden) {
        return nSetHidden(path, hidden) == 0;
    }

    /** Every file is readable: succeeds for an existing path. */
    public static boolean setReadable(String path, boolean readable) {
        return nGetType(path) != -1 && nSetReadable(path, readable) == 0;
    }

    /** Clears or sets the read-only attribute; whether that succeeded. */
    public static boolean setWritable(String path, boolean writable) {
        return nSetWritable(path, writable) == 0;
    }

    /** Whether path can be read (false when it is missing). */
    public static boolean canRead(String path) {
        return nGetType(path) != -1 && nCanRead(path) == 0;
    }

    /** Whether path can be written (false when it is missing or read-only). */
    public static boolean canWrite(String path) {
        return nCanWrite(path) == 0;
    }

    /** Whether name is a valid file name ('*' allowed only in mode 3). */
    public static boolean checkName(String name, int mode) {
        return nCheckName(name, mode) == 0;
    }

    /**
     * 0 when path, resolved, is the base directory or the security root or lies below either
     * (or no base directory is set), else 3.
     */
    public static int checkBaseDirAccess(String path) {
        return nCheckBaseDirAccess(path);
    }

    /** Whether path, resolved, is the base directory, the security root or an ancestor of either. */
    public static boolean isProtectedAncestor(String path) {
        return nIsProtectedAncestor(path) != 0;
    }

    /**
     * Whether path, with its symbolic links resolved, stays in the data root, out of the
     * platform's folder and inside root (empty: no root check).
     */
    public static boolean isConfined(String path, String root) {
        return nCheckConfined(path, root) == 0;
    }

    /** An open file of path in mode; reserved is kept for callers and not used. */
    public static NativeFile openFile(String path, int mode, int reserved) throws IOException {
        NativeFile f = new NativeFile(path, mode);
        f.open(mode);
        return f;
    }

    /** An input stream over the file path, or null unless it is a file; the stream holds the file. */
    public static InputStream openInputStream(String path, int mode, int reserved) throws IOException {
        if (!isFile(path)) {
            return null;
        }
        NativeFile f = new NativeFile(path, mode | READ);
        InputStream in = f.openInputStream();
        f.close();
        return in;
    }

    /**
     * An output stream over the file path (created when missing), or null when path is a
     * directory; the stream holds the file until it is closed.
     */
    public static OutputStream openOutputStream(String path, int mode, int reserved) throws IOException {
        if (nGetType(path) == 2) {
            return null;
        }
        NativeFile f = new NativeFile(path, mode | WRITE);
        OutputStream out = f.openOutputStream();
        f.close();
        return out;
    }

    // ---- private helpers ----

    /**
     * The IOException of a failed native call, with the path as its message; when the file
     * layer told why (its results NO_SPACE and NOT_WRITABLE) a FileWriteFailure that says it,
     * so that a user knows what to free or fix.
     */
    private IOException failure(int result) {
        if (result == NO_SPACE) {
            return new FileWriteFailure(path, "no space left");
        }
        if (result == NOT_WRITABLE) {
            return new FileWriteFailure(path, "read-only");
        }
        return new IOException(path);
    }

    /** IOException when the connection is closed. */
    private void requireOpenConnection() throws IOException {
        if (connectionOpen == 0) {
            throw new IOException(path);
        }
    }

    /** IOException when the native file is not open. */
    private void requireNativeOpen() throws IOException {
        if (nativeOpen == 0) {
            throw new IOException(path);
        }
    }

    /** Moves the handle natively; the cached length follows a file that grew. */
    private void moveHandle(int position) throws IOException {
        int result = nSeek(this, position);
        if (result != 0) {
            throw failure(result);
        }
        handlePosition = position;
        if (position > length) {
            length = position;
        }
    }

    /** Closes the streams and the handle of every open file of path. */
    private static void closeOpenFiles(String path) throws IOException {
        if (path == null) {
            throw new NullPointerException();
        }
        NativeFile[] open;
        synchronized (OPEN_FILES) {
            open = new NativeFile[OPEN_FILES.size()];
            int n = 0;
            for (int i = 0; i < OPEN_FILES.size(); i++) {
                NativeFile f = (NativeFile) ((WeakReference) OPEN_FILES.elementAt(i)).get();
                if (f != null && path.equals(f.path)) {
                    open[n++] = f;
                }
            }
        }
        for (int i = 0; i < open.length && open[i] != null; i++) {
            open[i].forceClose();
        }
    }

    /** Ends both streams and closes the handle (the path goes away under them). */
    private synchronized void forceClose() throws IOException {
        inputStream = null;
        outputStream = null;
        streamCount = 0;
        closeHandle();
    }

    /** Adds f to the open files, dropping entries of files already collected. */
    private static void register(NativeFile f) {
        synchronized (OPEN_FILES) {
            prune(null);
            OPEN_FILES.addElement(new WeakReference(f));
        }
    }

    /** Removes f (and entries of files already collected) from the open files. */
    private static void unregister(NativeFile f) {
        synchronized (OPEN_FILES) {
            prune(f);
        }
    }

    /** Drops the entries of collected files and of f; the caller holds OPEN_FILES. */
    private static void prune(NativeFile f) {
        for (int i = OPEN_FILES.size() - 1; i >= 0; i--) {
            Object o = ((WeakReference) OPEN_FILES.elementAt(i)).get();
            if (o == null || o == f) {
                OPEN_FILES.removeElementAt(i);
            }
        }
    }

    /** The number of open files in the registry (tests). */
    public static int openFileCount() {
        synchronized (OPEN_FILES) {
            prune(null);
            return OPEN_FILES.size();
        }
    }

    // ---- natives (the file-system port) ----

    private static native int nOpen(NativeFile f, int mode);
    private static native int nRead(NativeFile f, byte[] b, int off, int len);
    private static native int nWrite(NativeFile f, byte[] b, int off, int len);
    private static native int nSeek(NativeFile f, int position);
    private static native int nTruncate(NativeFile f, int length);
    private static native int nFlush(NativeFile f);
    private static native int nClose(NativeFile f);
    private static native void nFinalize(NativeFile f);
    private static native int nFileSize(String path);
    private static native int nGetType(String path);
    private static native int nDelete(String path);
    private static native int nRename(String oldPath, String newPath);
    private static native int nReplace(String oldPath, String newPath);
    private static native int nMkdir(String path);
    private static native int nDirectorySize(String path, boolean includeSubdirectories);
    private static native long nLastModified(String path);
    private static native int nTotalSize(String path);
    private static native int nAvailableSize(String path);
    private static native int nSetHidden(String path, boolean hidden);
    private static native int nSetReadable(String path, boolean readable);
    private static native int nSetWritable(String path, boolean writable);
    private static native int nIsHidden(String path);
    private static native int nCanRead(String path);
    private static native int nCanWrite(String path);
    private static native int nCheckName(String name, int mode);
    private static native int nCheckBaseDirAccess(String path);
    private static native int nIsProtectedAncestor(String path);
    private static native int nCheckConfined(String path, String root);
    private static native void nListOpen(int[] state);
    private static native int nListNext(String path, char[] buffer, int[] state);
    private static native void nListClose(int[] state);
}
