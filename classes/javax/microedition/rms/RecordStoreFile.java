/*
 * The files of record stores: each store is one file among its suite's files, named by the
 * suite's storage path, "_d", a number and ".db", holding a 72-byte head (magic "RMS0", the
 * reserved length, the store name in UTF-16BE, ended by U+0000 when shorter than the field)
 * and then the data area that RecordStoreImpl lays out. A name that holds U+0000 itself cannot
 * be ended that way: its head's magic is "RMS" and a last byte of 0x80 plus the name's length,
 * which says where the name ends; every other head stays as it always was. This class finds, creates, lists, reserves and releases these files, and reads
 * and writes the data area.
 *
 * Crash safety: changes in place go through the undo journal beside the file (storage path,
 * "_j", the same number and ".db"); whole new files (a new store, a compacted store, a free
 * reservation) are written under storage path, "_c", number, ".db" and then put in place by
 * one replace. Before a suite's files are searched or listed, journals left by a stopped run
 * are played back and finished or dead temporary files are settled. Files without a valid
 * head are foreign: they are skipped, never taken for a store and never block the search.
 */
package javax.microedition.rms;

import java.io.IOException;
import java.util.Hashtable;
import java.util.Vector;

import com.zelk.io.NativeFile;

final class RecordStoreFile {
    /** Bytes before the data area. */
    static final int HEAD_SIZE = 72;
    /** "RMS0". */
    static final int MAGIC = 0x524D5330;
    /** The magic of a head whose name holds U+0000, less its last byte's 0x80 + name length. */
    static final int MAGIC_COUNTED = 0x524D5300;
    /** The last byte of a counted magic for a name of no characters. */
    static final int COUNT_BASE = 0x80;
    /** Characters of the name field. */
    static final int NAME_CHARS = 32;
    /** A new file needs at least this much free space. */
    static final int MIN_FREE_SPACE = 256;
    /** Bytes of zeros written at a time when a file is extended. */
    private static final int FILL_CHUNK = 1024;

    /** The name read from or written to the head. */
    String storeName;
    /** The file's path. */
    String path;
    /** The open file, or null. */
    NativeFile file;
    /** Whether the store's file was found. */
    boolean found;
    /** The suite's storage path. */
    String ownerPath;
    /** The head's reserved length. */
    int reservedLength;
    /** The undo journal of this file's operations. */
    private RecordJournal journal;

    /** ownerPath + "_d" + store name -> {file path, store name}, for the life of the runtime. */
    static final Hashtable storeFiles = new Hashtable(4);
    /** Paths of the files that an open store holds; their journals and temporaries are live. */
    private static final Hashtable openPaths = new Hashtable(4);

    /** Finds or (with create) creates the file of store name of suite owner; leaves it open. */
    void open(String owner, String name, boolean create, byte[] newHeader)
            throws IOException, RecordStoreFullException {
        found = true;
        ownerPath = owner;
        String key = owner + "_d" + name;
        String[] known = (String[]) storeFiles.get(key);
        if (known != null) {
            if (openKnown(known[0], name)) {
                remember(key, path, storeName);
                return;
            }
            storeFiles.remove(key);
        }
        recoverSuite(owner);
        Vector files = storeFileList(owner);
        String free = null;
        for (int i = files.size() - 1; i >= 0; i--) {
            String p = (String) files.elementAt(i);
            if (openPaths.get(p) != null) {
                continue;
            }
            Head h = readHead(p);
            if (h == null) {
                continue;
            }
            if (h.name.equals(name)) {
                openFile(p, h);
                remember(key, path, storeName);
                return;
            }
            if (h.name.length() == 0) {
                free = p;
            }
        }
        found = false;
        if (!create) {
            return;
        }
        if (free != null) {
            takeFreeFile(free, name, newHeader);
        } else {
            if (availableSpaceFor(owner) < MIN_FREE_SPACE) {
                throw new RecordStoreFullException();
            }
            int k = files.size();
            while (NativeFile.getType(owner + "_d" + k + ".db") != -1) {
                k++;
            }
            String p = owner + "_d" + k + ".db";
            writeNewFile(p, name, 0, newHeader, HEAD_SIZE + newHeader.length);
            openFile(p, readHead(p));
        }
        remember(key, path, storeName);
    }

    /** Notes that file p holds store name (and no other store). */
    private static void remember(String key, String p, String name) {
        forget(p);
        storeFiles.put(key, new String[] {p, name});
    }

    /** Opens a file that the table names, when its head still names the store. */
    private boolean openKnown(String p, String name) throws IOException {
        settle(p);
        Head h = readHead(p);
        if (h == null || !h.name.equals(name)) {
            return false;
        }
        openFile(p, h);
        return true;
    }

    /** Opens p for reading and writing with its head's values. */
    private void openFile(String p, Head h) throws IOException {
        path = p;
        storeName = h.name;
        reservedLength = h.reserved;
        file = NativeFile.openFile(p, NativeFile.READ_WRITE, 0);
        journal = new RecordJournal(journalPath(p));
        openPaths.put(p, p);
    }

    /** Takes a free file for store name: its head and the store header, as one operation. */
    private void takeFreeFile(String p, String name, byte[] header) throws IOException {
        Head h = readHead(p);
        openFile(p, h);
        try {
            begin();
            byte[] head = headBytes(name, 0);
            writeAt(0, head, 0, head.length);
            writeAt(HEAD_SIZE, header, 0, header.length);
            commit();
        } catch (IOException e) {
            abort();
            close();
            throw e;
        }
        storeName = name;
        reservedLength = 0;
    }

    /** The stores of suite owner by name; null when there is none or the listing fails. */
    static String[] list(String owner) {
        try {
            recoverSuite(owner);
            Vector files = storeFileList(owner);
            Vector names = new Vector();
            for (int i = 0; i < files.size(); i++) {
                String p = (String) files.elementAt(i);
                Head h = readHead(p);
                if (h == null || h.name.length() == 0) {
                    continue;
                }
                remember(owner + "_d" + h.name, p, h.name);
                names.addElement(h.name);
            }
            if (names.size() == 0) {
                return null;
            }
            String[] result = new String[names.size()];
            names.copyInto(result);
            return result;
        } catch (IOException e) {
            return null;
        }
    }

    /** Deletes every store file of suite owner, with its journals and temporaries. */
    static void deleteAll(String owner) {
        String[] kinds = {"_d", "_j", "_c"};
        try {
            for (int k = 0; k < kinds.length; k++) {
                Vector files = NativeFile.list(owner + kinds[k]);
                for (int i = 0; i < files.size(); i++) {
                    String p = (String) files.elementAt(i);
                    NativeFile.delete(p);
                    forget(p);
                }
            }
        } catch (IOException e) {
            // Deleting ends at the first failure; what is left is deleted with the suite.
        }
    }

    /** Removes every table entry for file p. */
    private static void forget(String p) {
        java.util.Enumeration keys = storeFiles.keys();
        while (keys.hasMoreElements()) {
            Object k = keys.nextElement();
            String[] v = (String[]) storeFiles.get(k);
            if (v != null && v[0].equals(p)) {
                storeFiles.remove(k);
            }
        }
    }

    /**
     * Reserves n bytes of data for suite owner: the file owner + "_d0.db" is made a free
     * file of n + 72 bytes, or, when it exists, keeps its name and gets that reserved length.
     */
    static void reserveSpace(String owner, int n) throws IOException {
        if (n <= 0 || n > Integer.MAX_VALUE - HEAD_SIZE) {
            throw new IOException("bad reservation");
        }
        recoverSuite(owner);
        String p = owner + "_d0.db";
        int r = n + HEAD_SIZE;
        Head h = NativeFile.getType(p) == 1 ? readHead(p) : null;
        if (h == null) {
            if (NativeFile.getType(p) != -1) {
                throw new IOException("bad signature");
            }
            writeNewFile(p, "", r, null, r);
            return;
        }
        RecordStoreFile f = new RecordStoreFile();
        f.ownerPath = owner;
        f.openFile(p, h);
        try {
            f.begin();
            byte[] head = headBytes(h.name, r);
            f.writeAt(0, head, 0, head.length);
            f.extendTo(r);
            f.commit();
            f.reservedLength = r;
        } catch (IOException e) {
            f.abort();
            throw e;
        } finally {
            f.close();
        }
    }

    /** Releases this store's file: back to a free reservation, or deleted. False on IOException. */
    boolean delete() {
        storeFiles.remove(ownerPath + "_d" + storeName);
        try {
            close();
            if (reservedLength > 0) {
                writeNewFile(path, "", reservedLength, null, reservedLength);
            } else {
                NativeFile.delete(path);
            }
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    /** Free bytes of the volume plus the file's data bytes; 0 on IOException. */
    int availableSpace() {
        try {
            return NativeFile.availableSize(path) + file.length() - HEAD_SIZE;
        } catch (IOException e) {
            return 0;
        }
    }

    /** Reads up to count bytes at data offset into b[off..]; the number read. */
    int read(int dataOffset, byte[] b, int off, int count) throws IOException {
        file.setPosition(dataOffset + HEAD_SIZE);
        int done = 0;
        while (done < count) {
            int n = file.read(b, off + done, count - done);
            if (n <= 0) {
                break;
            }
            done += n;
        }
        return done;
    }

    /** Writes count bytes of b[off..] at data offset (the journal keeps what they replace). */
    void write(int dataOffset, byte[] b, int off, int count) throws IOException {
        if (count == 0) {
            return;
        }
        writeAt(dataOffset + HEAD_SIZE, b, off, count);
    }

    /** The data length the file holds (its length minus the head). */
    int dataLength() {
        return file.length() - HEAD_SIZE;
    }

    /** Writes at a file position through the journal. */
    private void writeAt(int position, byte[] b, int off, int count) throws IOException {
        journal.save(file, position, count);
        file.setPosition(position);
        file.write(b, off, count);
    }

    /** Grows the file to length bytes (zeros), through the journal. */
    private void extendTo(int length) throws IOException {
        int at = file.length();
        byte[] zeros = new byte[FILL_CHUNK];
        while (at < length) {
            int n = Math.min(FILL_CHUNK, length - at);
            writeAt(at, zeros, 0, n);
            at += n;
        }
    }

    /** Starts an operation: every change until commit or abort happens whole or not at all. */
    void begin() {
        journal.begin(file.length());
    }

    /** Ends the operation: its changes stay. */
    void commit() throws IOException {
        journal.commit(file);
    }

    /** Ends the operation by undoing its changes. */
    void abort() {
        try {
            journal.abort(file);
        } catch (IOException e) {
            // The journal stays and is played back when the store is next opened.
        }
    }

    /**
     * A new file that is to replace this one, holding this head, positioned after it; the
     * caller writes the data area and hands it to installReplacement or dropReplacement.
     */
    NativeFile openReplacement() throws IOException {
        String temp = tempPath(path);
        NativeFile f = NativeFile.openFile(temp, NativeFile.READ_WRITE, 0);
        f.truncate(0);
        byte[] head = headBytes(storeName, reservedLength);
        f.setPosition(0);
        f.write(head, 0, head.length);
        return f;
    }

    /**
     * Finishes the replacement with dataLength bytes of data (grown to the reserved length),
     * syncs it and puts it in place of this file, which is then open again.
     */
    void installReplacement(NativeFile f, int dataLength) throws IOException {
        int at = f.length();
        int length = Math.max(HEAD_SIZE + dataLength, reservedLength);
        byte[] zeros = new byte[FILL_CHUNK];
        f.setPosition(at);
        while (at < length) {
            int n = Math.min(FILL_CHUNK, length - at);
            f.write(zeros, 0, n);
            at += n;
        }
        f.truncate(length);
        f.flush();
        f.closeHandle();
        close();
        replace(tempPath(path), path);
        file = NativeFile.openFile(path, NativeFile.READ_WRITE, 0);
        openPaths.put(path, path);
    }

    /** Abandons a replacement: the temporary file goes, this file stays as it was. */
    void dropReplacement(NativeFile f) {
        try {
            f.closeHandle();
            NativeFile.delete(tempPath(path));
        } catch (IOException e) {
            // A temporary left behind is deleted when the suite's files are next settled.
        }
    }

    /** Closes the file if open. */
    void close() throws IOException {
        if (file != null) {
            openPaths.remove(path);
            NativeFile f = file;
            file = null;
            f.closeHandle();
        }
    }

    // ---- heads and whole files ----

    /** The values of a head. */
    static final class Head {
        String name;
        int reserved;
    }

    /** The head of file p, or null when p is no store file (short, bad magic, bad fields). */
    static Head readHead(String p) {
        NativeFile f = null;
        try {
            f = NativeFile.openFile(p, NativeFile.READ, 0);
            byte[] b = new byte[HEAD_SIZE];
            if (f.length() < HEAD_SIZE) {
                return null;
            }
            f.setPosition(0);
            RecordJournal.readFully(f, b, 0, HEAD_SIZE);
            int magic = RecordJournal.getInt(b, 0);
            boolean counted = magic != MAGIC;
            int length = counted ? countedLength(magic) : NAME_CHARS;
            if (length < 0) {
                return null;
            }
            Head h = new Head();
            h.reserved = RecordJournal.getInt(b, 4);
            if (h.reserved < 0 || (h.reserved > 0 && h.reserved < HEAD_SIZE)) {
                return null;
            }
            StringBuffer name = new StringBuffer(NAME_CHARS);
            for (int i = 0; i < length; i++) {
                char c = (char) (((b[8 + 2 * i] & 0xFF) << 8) | (b[9 + 2 * i] & 0xFF));
                if (c == 0 && !counted) {
                    break;
                }
                name.append(c);
            }
            h.name = name.toString();
            return h;
        } catch (IOException e) {
            return null;
        } finally {
            if (f != null) {
                try {
                    f.closeHandle();
                } catch (IOException e) {
                    // Only read.
                }
            }
        }
    }

    /** The name length a counted magic gives, or -1 when magic is no store head's. */
    private static int countedLength(int magic) {
        int count = (magic & 0xFF) - COUNT_BASE;
        return (magic & ~0xFF) == MAGIC_COUNTED && count > 0 && count <= NAME_CHARS ? count : -1;
    }

    /** The 72-byte head of a file with name (empty for free) and reserved length r. */
    static byte[] headBytes(String name, int r) {
        byte[] b = new byte[HEAD_SIZE];
        boolean counted = name.indexOf('\0') >= 0;
        int length = name.length() < NAME_CHARS ? name.length() : NAME_CHARS;
        RecordJournal.putInt(b, 0, counted ? MAGIC_COUNTED | (COUNT_BASE + length) : MAGIC);
        RecordJournal.putInt(b, 4, r);
        for (int i = 0; i < name.length() && i < NAME_CHARS; i++) {
            b[8 + 2 * i] = (byte) (name.charAt(i) >> 8);
            b[9 + 2 * i] = (byte) name.charAt(i);
        }
        return b;
    }

    /** Writes a whole new file at p (head, data, zeros up to length) and puts it in place. */
    private static void writeNewFile(String p, String name, int r, byte[] data, int length) throws IOException {
        int dataLength = data == null ? 0 : data.length;
        String temp = tempPath(p);
        NativeFile f = NativeFile.openFile(temp, NativeFile.READ_WRITE, 0);
        try {
            f.truncate(0);
            byte[] head = headBytes(name, r);
            f.setPosition(0);
            f.write(head, 0, head.length);
            if (dataLength > 0) {
                f.write(data, 0, dataLength);
            }
            int at = HEAD_SIZE + dataLength;
            byte[] zeros = new byte[FILL_CHUNK];
            while (at < length) {
                int n = Math.min(FILL_CHUNK, length - at);
                f.write(zeros, 0, n);
                at += n;
            }
            f.flush();
        } catch (IOException e) {
            f.closeHandle();
            NativeFile.delete(temp);
            throw e;
        }
        f.closeHandle();
        replace(temp, p);
    }

    /** Puts the finished temporary file in place of target in one step. */
    private static void replace(String temp, String target) throws IOException {
        NativeFile.replaceAtomically(temp, target);
    }

    // ---- recovery ----

    /**
     * Settles what a stopped run left for suite owner, except for files that open stores
     * hold: journals are played back (or dropped with their store gone), finished temporary
     * files replace a missing store file, and other temporaries are deleted.
     */
    static void recoverSuite(String owner) throws IOException {
        Vector temps = NativeFile.list(owner + "_c");
        for (int i = 0; i < temps.size(); i++) {
            String t = (String) temps.elementAt(i);
            String target = owner + "_d" + t.substring(owner.length() + 2);
            if (openPaths.get(target) == null) {
                settleTemp(t, target);
            }
        }
        Vector journals = NativeFile.list(owner + "_j");
        for (int i = 0; i < journals.size(); i++) {
            String j = (String) journals.elementAt(i);
            String target = owner + "_d" + j.substring(owner.length() + 2);
            if (openPaths.get(target) == null) {
                RecordJournal.recover(j, target);
            }
        }
    }

    /** Settles the temporary file and the journal of one store file that no store holds. */
    private static void settle(String p) throws IOException {
        if (openPaths.get(p) != null) {
            return;
        }
        String t = tempPath(p);
        if (NativeFile.getType(t) != -1) {
            settleTemp(t, p);
        }
        RecordJournal.recover(journalPath(p), p);
    }

    /** A complete temporary whose target is gone takes its place; any other is deleted. */
    private static void settleTemp(String temp, String target) throws IOException {
        if (NativeFile.getType(target) == -1) {
            Head h = readHead(temp);
            int length = NativeFile.fileSize(temp);
            if (h != null && length >= HEAD_SIZE + RecordStoreImpl.HEADER_SIZE && length >= h.reserved) {
                NativeFile.rename(temp, target);
                return;
            }
        }
        NativeFile.delete(temp);
    }

    /** The store files of suite owner ("_d" and a number, ".db"), in listing order. */
    private static Vector storeFileList(String owner) throws IOException {
        Vector all = NativeFile.list(owner + "_d");
        Vector files = new Vector(all.size());
        for (int i = 0; i < all.size(); i++) {
            String p = (String) all.elementAt(i);
            if (isStoreFileName(p.substring(owner.length() + 2))) {
                files.addElement(p);
            }
        }
        return files;
    }

    /** Whether rest is a number and ".db". */
    private static boolean isStoreFileName(String rest) {
        if (!rest.endsWith(".db") || rest.length() == 3) {
            return false;
        }
        for (int i = 0; i < rest.length() - 3; i++) {
            char c = rest.charAt(i);
            if (c < '0' || c > '9') {
                return false;
            }
        }
        return true;
    }

    /** The free bytes for the suite's files; 0 when unknown. */
    private static int availableSpaceFor(String owner) {
        try {
            return NativeFile.availableSize(owner);
        } catch (IOException e) {
            return 0;
        }
    }

    /** The journal path of store file p. */
    static String journalPath(String p) {
        return sibling(p, 'j');
    }

    /** The temporary path of store file p. */
    static String tempPath(String p) {
        return sibling(p, 'c');
    }

    /** p with the letter after its last "_d" replaced. */
    private static String sibling(String p, char letter) {
        int at = p.lastIndexOf('_');
        return p.substring(0, at + 1) + letter + p.substring(at + 2);
    }
}
