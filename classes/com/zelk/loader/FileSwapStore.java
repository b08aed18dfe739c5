/*
 * The compiler's swap store over "swapfile1.dat" in the base directory: opened (and emptied)
 * for a swapping pass, deleted when the pass ends, whatever its outcome. A small header comes
 * first so that no record starts at position 0, which the compiler reads as "no record".
 */
package com.zelk.loader;

import com.zelk.compiler.SwapStore;
import com.zelk.io.NativeFile;
import java.io.IOException;

final class FileSwapStore implements SwapStore {
    /** The header's bytes: "ZSW1". */
    private static final byte[] HEADER = {'Z', 'S', 'W', '1'};

    private final String path;
    private NativeFile file;

    /** Opens the file at path for reading and writing, emptied, with its header. */
    FileSwapStore(String path) throws IOException {
        this.path = path;
        file = NativeFile.openFile(path, NativeFile.READ_WRITE, 0);
        file.truncate(0);
        file.setPosition(0);
        file.write(HEADER, 0, HEADER.length);
    }

    /** The swap file's path in the base directory ("File.basedir" followed by the name). */
    static String defaultPath() {
        String base = System.getProperty("File.basedir");
        return (base == null ? "" : base) + "swapfile1.dat";
    }

    /** Appends at the end of the file; the answer is the record's position. */
    public int append(byte[] b, int len) throws IOException {
        int at = file.length();
        file.setPosition(at);
        file.write(b, 0, len);
        return at;
    }

    /** Reads exactly len bytes at position. */
    public void readAt(int position, byte[] b, int len) throws IOException {
        if (position < HEADER.length || len < 0 || len > file.length() - position) {
            throw new IOException(path);
        }
        file.setPosition(position);
        int done = 0;
        while (done < len) {
            int n = file.read(b, done, len - done);
            if (n <= 0) {
                throw new IOException(path);
            }
            done += n;
        }
    }

    /** The file's length. */
    public int length() {
        return file.length();
    }

    /** Closes and deletes the file; failures are ignored (a later pass empties it again). */
    void closeAndDelete() {
        try {
            file.close();
        } catch (IOException e) {
            // The delete below still removes the name.
        }
        file = null;
        try {
            NativeFile.delete(path);
        } catch (IOException e) {
            // Left behind, it is emptied by the next swapping pass.
        }
    }
}
