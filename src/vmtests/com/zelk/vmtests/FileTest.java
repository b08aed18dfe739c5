/*
 * The file layer end to end, through NativeFile and its natives into the file-system port
 * below the run's own data root: stream round trips, seek, truncate and length, listings with
 * '/' after directories, rename and delete (closing the open files of the path first),
 * attributes, bad ranges and closed handles as Java exceptions, the storage quota (the run
 * sets "File.maxStorageSize" to 256K), handles released by close and by the finalizer of an
 * unreachable file, and paths whose ".." would leave the device root.
 */
package com.zelk.vmtests;

import com.zelk.io.NativeFile;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Vector;

public final class FileTest implements VmTest {
    /** The test's directory below the base directory. */
    static final String DIR = "/Windows/appdb/filetest/";

    /** Set by the finalizer of a Tracked file: its handle worked before and was closed after. */
    static int finalizedOpen;
    static int finalizedClosed;

    /** A file that reports what its finalize found. */
    static final class Tracked extends NativeFile {
        Tracked(String path) {
            super(path, READ_WRITE);
        }

        public void finalize() {
            if (usableHandle(this)) {
                finalizedOpen++;
            }
            super.finalize();
            if (!usableHandle(this)) {
                finalizedClosed++;
            }
        }
    }

    public void run(Check c) throws Throwable {
        // A fresh data root has no base directory yet: make it and the test's own.
        for (int at = DIR.indexOf('/', 1); at > 0; at = DIR.indexOf('/', at + 1)) {
            if (NativeFile.getType(DIR.substring(0, at)) == -1) {
                NativeFile.mkdir(DIR.substring(0, at));
            }
        }
        c.equal(2, NativeFile.getType(DIR), "the test directory is a directory");
        roundTrip(c);
        seekTruncateAndLength(c);
        badInput(c);
        listing(c);
        renameAndDelete(c);
        attributes(c);
        handles(c);
        finalizer(c);
        confinement(c);
        replace(c);
        quota(c);
    }

    /** Bytes 0..n-1 of a pattern seeded by seed. */
    static byte[] pattern(int n, int seed) {
        byte[] b = new byte[n];
        for (int i = 0; i < n; i++) {
            b[i] = (byte) (i * 31 + seed);
        }
        return b;
    }

    /** Whether a and b hold the same bytes. */
    static boolean same(byte[] a, byte[] b, int n) {
        for (int i = 0; i < n; i++) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }

    /** Whether the file's handle still moves. */
    static boolean usableHandle(NativeFile f) {
        try {
            f.seek(0);
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    /** Data streams write and read back through a connection and the static stream doors. */
    private static void roundTrip(Check c) throws IOException {
        String path = DIR + "data.bin";
        NativeFile f = new NativeFile(path, NativeFile.READ_WRITE);
        DataOutputStream out = f.openDataOutputStream();
        byte[] block = pattern(3000, 7);
        out.writeInt(0x12345678);
        out.writeUTF("h\u00e9llo \u4e16");
        out.write(block);
        out.close();
        f.close();
        int expected = 4 + 2 + 10 + 3000;
        c.equal(expected, NativeFile.fileSize(path), "the written size reaches the disk");
        DataInputStream in = new DataInputStream(NativeFile.openInputStream(path, NativeFile.READ, 0));
        c.equal(0x12345678, in.readInt(), "int read back");
        c.equal("h\u00e9llo \u4e16", in.readUTF(), "UTF read back");
        byte[] back = new byte[3000];
        in.readFully(back);
        c.that(same(block, back, 3000), "3000 bytes read back");
        c.equal(-1, in.read(), "the end of the file reads -1");
        in.close();
        c.that(NativeFile.openInputStream(DIR, NativeFile.READ, 0) == null, "a directory has no input stream");
        c.that(NativeFile.openInputStream(DIR + "missing", NativeFile.READ, 0) == null, "a missing file has none");
        OutputStream o = NativeFile.openOutputStream(DIR + "made.bin", NativeFile.WRITE, 0);
        o.write(pattern(10, 1));
        o.close();
        c.equal(10, NativeFile.fileSize(DIR + "made.bin"), "the output door creates a missing file");
        NativeFile.delete(DIR + "made.bin");
        NativeFile.delete(path);
    }

    /** Positions, growth by seek, truncation and the cached length. */
    private static void seekTruncateAndLength(Check c) throws IOException {
        String path = DIR + "seek.bin";
        NativeFile f = NativeFile.openFile(path, NativeFile.READ_WRITE, 0);
        c.equal(0, f.length(), "a new file is empty");
        f.seek(1000);
        c.equal(1000, f.length(), "seek beyond the end grows the file");
        f.setPosition(10);
        f.write(new byte[] {1, 2, 3}, 0, 3);
        f.setPosition(9);
        byte[] b = new byte[5];
        c.equal(5, f.read(b, 0, 5), "read inside the file");
        c.that(b[0] == 0 && b[1] == 1 && b[2] == 2 && b[3] == 3 && b[4] == 0, "the written bytes sit at 10");
        f.truncate(500);
        c.equal(500, f.length(), "truncate shrinks");
        f.truncate(600);
        c.equal(500, f.length(), "truncate never grows");
        f.setPosition(498);
        c.equal(2, f.read(new byte[10], 0, 10), "a read stops at the end");
        c.equal(-1, f.read(new byte[10], 0, 10), "then -1");
        c.equal(0, f.read(new byte[10], 0, 0), "a read of 0 bytes is 0, even at the end");
        c.equal(500L, f.getLength(), "getLength of the open file");
        f.setPosition(800);
        c.equal(-1, f.read(new byte[4], 0, 4), "a read past the end is -1");
        c.equal(500, f.length(), "and does not grow the file");
        f.close();
        c.equal(500, NativeFile.fileSize(path), "the size on disk after close");
        c.equal(500L, new NativeFile(path, NativeFile.READ).getLength(), "getLength of an unopened file");
        c.equal(-1L, new NativeFile(DIR + "missing", NativeFile.READ).getLength(), "getLength of a missing file");
        NativeFile r = NativeFile.openFile(path, NativeFile.READ, 0);
        c.that(throwsIo(r, 501), "a read-only file cannot seek beyond its end");
        c.that(throwsIo(r, -1), "nor to a negative position");
        r.close();
        NativeFile.delete(path);
    }

    /** Whether seek(position) throws IOException. */
    private static boolean throwsIo(NativeFile f, int position) {
        try {
            f.seek(position);
            return false;
        } catch (IOException e) {
            return true;
        }
    }

    /** Bad ranges, null arrays and closed handles give exceptions. */
    private static void badInput(Check c) throws IOException {
        String path = DIR + "bad.bin";
        NativeFile f = NativeFile.openFile(path, NativeFile.READ_WRITE, 0);
        f.write(pattern(20, 3), 0, 20);
        int[][] ranges = {{-1, 2}, {0, -1}, {5, 6}, {11, 0}, {Integer.MAX_VALUE, 2}};
        for (int i = 0; i < ranges.length; i++) {
            String what = "range " + ranges[i][0] + "+" + ranges[i][1];
            try {
                f.read(new byte[10], ranges[i][0], ranges[i][1]);
                c.that(ranges[i][1] == 0 && ranges[i][0] <= 10, what + " read refused");
            } catch (ArrayIndexOutOfBoundsException e) {
                c.equal(path, e.getMessage(), what + " read names the path");
            }
            try {
                f.write(new byte[10], ranges[i][0], ranges[i][1]);
                c.that(ranges[i][1] == 0, what + " write refused");
            } catch (ArrayIndexOutOfBoundsException e) {
                c.that(ranges[i][1] != 0, what + " write of 0 bytes does nothing");
            }
        }
        try {
            f.read(null, 0, 1);
            c.that(false, "a null array is refused");
        } catch (NullPointerException e) {
            c.that(true, "a null array is refused");
        }
        f.close();
        try {
            f.read(new byte[4], 0, 4);
            c.that(false, "read on a closed file");
        } catch (IOException e) {
            c.equal(path, e.getMessage(), "read on a closed file names the path");
        }
        try {
            f.write(new byte[4], 0, 4);
            c.that(false, "write on a closed file");
        } catch (IOException e) {
            c.that(true, "write on a closed file");
        }
        try {
            new NativeFile(null, NativeFile.READ);
            c.that(false, "a null path is refused");
        } catch (NullPointerException e) {
            c.that(true, "a null path is refused");
        }
        try {
            NativeFile.fileSize(DIR + "missing");
            c.that(false, "the size of a missing file");
        } catch (IOException e) {
            c.equal(DIR + "missing", e.getMessage(), "the size of a missing file is an IOException");
        }
        try {
            NativeFile.openFile(DIR + "missing", NativeFile.READ, 0);
            c.that(false, "reading a missing file");
        } catch (IOException e) {
            c.that(true, "opening a missing file to read fails");
        }
        NativeFile.delete(path);
    }

    /** Listings: full paths, '/' after directories, subdirectories left out on request. */
    private static void listing(Check c) throws IOException {
        NativeFile.mkdir(DIR + "sub");
        NativeFile.mkdir(DIR + "sub/deeper");
        writeFile(DIR + "sub/one.txt", 5);
        writeFile(DIR + "sub/two.txt", 7);
        Vector all = NativeFile.listEntries(DIR + "sub/", false);
        c.equal(3, all.size(), "three entries, no . or ..");
        c.that(all.contains(DIR + "sub/one.txt") && all.contains(DIR + "sub/two.txt"), "files listed by path");
        c.that(all.contains(DIR + "sub/deeper/"), "a directory ends with /");
        Vector files = NativeFile.list(DIR + "sub/");
        c.equal(2, files.size(), "files only");
        c.that(!files.contains(DIR + "sub/deeper/"), "the subdirectory is left out");
        c.equal(12, NativeFile.directorySize(DIR + "sub/", false), "directory size");
        writeFile(DIR + "sub/deeper/three.txt", 100);
        c.equal(12, NativeFile.directorySize(DIR + "sub/", false), "directory size without subdirectories");
        c.equal(112, NativeFile.directorySize(DIR + "sub/", true), "directory size with subdirectories");
        try {
            NativeFile.listEntries(DIR + "nothing/", false);
            c.that(false, "listing a missing directory");
        } catch (IOException e) {
            c.equal(DIR + "nothing/", e.getMessage(), "listing a missing directory is an IOException");
        }
        try {
            NativeFile.delete(DIR + "sub/deeper");
            c.that(false, "a directory with a file is not deleted");
        } catch (IOException e) {
            c.that(NativeFile.getType(DIR + "sub/deeper") == 2, "a directory with a file is not deleted");
        }
        NativeFile.delete(DIR + "sub/deeper/three.txt");
        NativeFile.delete(DIR + "sub/deeper");
        NativeFile.delete(DIR + "sub/one.txt");
        NativeFile.delete(DIR + "sub/two.txt");
        NativeFile.delete(DIR + "sub");
        c.equal(-1, NativeFile.getType(DIR + "sub"), "emptied and deleted");
    }

    /** Writes n pattern bytes to a new file. */
    static void writeFile(String path, int n) throws IOException {
        OutputStream o = NativeFile.openOutputStream(path, NativeFile.WRITE, 0);
        o.write(pattern(n, n));
        o.close();
    }

    /** Rename and delete, also of a file that is open. */
    private static void renameAndDelete(Check c) throws IOException {
        String a = DIR + "a.txt";
        String b = DIR + "b.txt";
        writeFile(a, 40);
        writeFile(b, 4);
        try {
            NativeFile.rename(a, b);
            c.that(false, "renaming onto an existing file");
        } catch (IOException e) {
            c.equal(40, NativeFile.fileSize(a), "renaming onto an existing file fails and keeps both");
        }
        NativeFile.delete(b);
        NativeFile open = new NativeFile(a, NativeFile.READ);
        InputStream in = open.openInputStream();
        c.equal(pattern(1, 40)[0] & 0xff, in.read(), "the file is open");
        int before = NativeFile.openFileCount();
        NativeFile.rename(a, b);
        c.equal(-1, NativeFile.getType(a), "the old name is gone");
        c.equal(40, NativeFile.fileSize(b), "the new name holds the file");
        c.equal(before - 1, NativeFile.openFileCount(), "the open file was closed first");
        try {
            in.read();
            c.that(false, "the stream of a renamed file");
        } catch (IOException e) {
            c.that(true, "the stream of a renamed file is closed");
        }
        in.close();
        NativeFile w = NativeFile.openFile(b, NativeFile.READ_WRITE, 0);
        NativeFile.delete(b);
        c.equal(-1, NativeFile.getType(b), "deleting an open file closes it first");
        c.that(!usableHandle(w), "its handle is gone");
        try {
            NativeFile.delete(b);
            c.that(false, "deleting a missing file");
        } catch (IOException e) {
            c.equal(b, e.getMessage(), "deleting a missing file is an IOException");
        }
    }

    /**
     * The atomic replace: the temporary file takes the target's place (open files of both
     * closed first), a missing target is created, and bad pairs fail with the target intact.
     * The quota check that follows finds the replaced bytes given back.
     */
    private static void replace(Check c) throws IOException {
        String temp = DIR + "r.tmp";
        String target = DIR + "r.dat";
        String dir = DIR + "rdir";
        writeFile(target, 500);
        writeFile(temp, 7);
        NativeFile open = new NativeFile(target, NativeFile.READ);
        InputStream in = open.openInputStream();
        c.equal(pattern(1, 500)[0] & 0xff, in.read(), "the target is open");
        NativeFile.replaceAtomically(temp, target);
        c.equal(7, NativeFile.fileSize(target), "the target holds the new bytes");
        c.equal(-1, NativeFile.getType(temp), "the temporary name is gone");
        c.that(!usableHandle(open), "the open target was closed first");
        in.close();
        InputStream check = NativeFile.openInputStream(target, NativeFile.READ, 0);
        byte[] back = new byte[7];
        c.equal(7, check.read(back), "read back");
        check.close();
        c.that(same(back, pattern(7, 7), 7), "the new content, whole");
        String[][] bad = {
            {DIR + "missing.tmp", target, "a missing temporary file"},
            {temp, dir, "a directory as target"},
            {dir, target, "a directory as temporary file"},
            {temp, temp, "one file under both names"},
        };
        NativeFile.mkdir(dir);
        writeFile(temp, 3);
        for (int i = 0; i < bad.length; i++) {
            try {
                NativeFile.replaceAtomically(bad[i][0], bad[i][1]);
                c.that(false, bad[i][2]);
            } catch (IOException e) {
                c.equal(7, NativeFile.fileSize(target), bad[i][2] + " fails and keeps the target");
            }
        }
        NativeFile.replaceAtomically(temp, DIR + "r.new");
        c.equal(3, NativeFile.fileSize(DIR + "r.new"), "a missing target is created");
        NativeFile.delete(DIR + "r.new");
        NativeFile.delete(target);
        NativeFile.delete(dir);
    }

    /** Hidden and read-only attributes, and the answers for a missing path. */
    private static void attributes(Check c) throws IOException {
        String path = DIR + "attr.txt";
        writeFile(path, 3);
        c.that(NativeFile.canRead(path) && NativeFile.canWrite(path) && !NativeFile.isHidden(path), "a new file");
        c.that(NativeFile.setHidden(path, true) && NativeFile.isHidden(path), "hidden");
        c.that(NativeFile.setWritable(path, false) && !NativeFile.canWrite(path), "read-only");
        try {
            NativeFile.openFile(path, NativeFile.READ_WRITE, 0);
            c.that(false, "a read-only file opened to write");
        } catch (IOException e) {
            c.that(true, "a read-only file cannot be opened to write");
        }
        c.that(NativeFile.setWritable(path, true) && NativeFile.canWrite(path), "writable again");
        c.that(NativeFile.setHidden(path, false) && !NativeFile.isHidden(path), "visible again");
        String missing = DIR + "missing";
        c.that(!NativeFile.canRead(missing) && !NativeFile.canWrite(missing) && !NativeFile.isHidden(missing),
            "a missing path is neither readable, writable nor hidden");
        c.that(!NativeFile.setHidden(missing, true), "a missing path cannot be hidden");
        long modified = NativeFile.lastModified(path);
        long now = System.currentTimeMillis();
        c.that(modified > now - 600000L && modified <= now + 5000L, "last modified is about now: " + modified);
        c.equal(-1L, NativeFile.lastModified(missing), "last modified of a missing path");
        c.that(NativeFile.checkName("a:b", 0), "':' at index 1 is accepted");
        c.that(!NativeFile.checkName("ab:c", 0), "':' elsewhere is refused");
        c.that(!NativeFile.checkName("a*", 0) && NativeFile.checkName("a*", 3), "'*' only in mode 3");
        c.that(!NativeFile.checkName("", 0), "an empty name is refused");
        NativeFile.delete(path);
    }

    /** Closing the connection and its streams releases the handle, in either order. */
    private static void handles(Check c) throws IOException {
        String path = DIR + "h.bin";
        writeFile(path, 8);
        int base = NativeFile.openFileCount();
        NativeFile f = new NativeFile(path, NativeFile.READ_WRITE);
        InputStream in = f.openInputStream();
        OutputStream out = f.openOutputStream();
        c.equal(base + 1, NativeFile.openFileCount(), "one handle for both streams");
        try {
            f.openInputStream();
            c.that(false, "a second input stream");
        } catch (IOException e) {
            c.that(true, "a second input stream is refused");
        }
        f.close();
        out.write(9);
        out.close();
        c.equal(base + 1, NativeFile.openFileCount(), "the input stream keeps the file open");
        c.equal(9, in.read(), "and still reads what the output stream wrote");
        in.close();
        in.close();
        c.equal(base, NativeFile.openFileCount(), "the last stream closed releases the handle");
        try {
            f.openInputStream();
            c.that(false, "a stream of a closed connection");
        } catch (IOException e) {
            c.that(true, "a closed connection opens no stream");
        }
        NativeFile r = new NativeFile(path, NativeFile.READ);
        try {
            r.openOutputStream();
            c.that(false, "output from a read-only connection");
        } catch (IOException e) {
            c.that(true, "a read-only connection has no output stream");
        }
        NativeFile.delete(path);
        c.equal(base, NativeFile.openFileCount(), "no handle left");
    }

    /** An open file nobody reaches is closed by its finalizer. */
    private static void finalizer(Check c) throws IOException {
        String path = DIR + "lost.bin";
        writeFile(path, 16);
        int base = NativeFile.openFileCount();
        openAndDrop(path);
        for (int i = 0; i < 10 && finalizedClosed == 0; i++) {
            System.gc();
        }
        c.equal(1, finalizedOpen, "the finalizer found the handle open");
        c.equal(1, finalizedClosed, "and closed it");
        c.equal(base, NativeFile.openFileCount(), "the registry forgot it");
        // The platform refuses to delete an open file, so this shows the handle is released.
        try {
            NativeFile.delete(path);
        } catch (IOException e) {
            c.that(false, "the finalized file's handle was released");
        }
        c.equal(-1, NativeFile.getType(path), "the finalized file can be deleted");
    }

    /** Opens a tracked file and forgets it. */
    private static void openAndDrop(String path) throws IOException {
        Tracked t = new Tracked(path);
        t.open(NativeFile.READ_WRITE);
    }

    /** Paths whose ".." would climb above the device root reach nothing. */
    private static void confinement(Check c) throws IOException {
        String[] paths = {"/../escape.txt", "/Windows/../../escape.txt", DIR + "../../../../escape.txt"};
        for (int i = 0; i < paths.length; i++) {
            try {
                NativeFile.openFile(paths[i], NativeFile.READ_WRITE, 0).close();
                c.that(false, paths[i] + " opened");
            } catch (IOException e) {
                c.equal(paths[i], e.getMessage(), paths[i] + " cannot be opened");
            }
            c.equal(-1, NativeFile.getType(paths[i]), paths[i] + " has no type");
            c.that(!NativeFile.setHidden(paths[i], true), paths[i] + " takes no attributes");
            try {
                NativeFile.mkdir(paths[i]);
                c.that(false, paths[i] + " made");
            } catch (IOException e) {
                c.that(true, paths[i] + " cannot be made a directory");
            }
            try {
                NativeFile.listEntries(paths[i] + "/", false);
                c.that(false, paths[i] + " listed");
            } catch (IOException e) {
                c.that(true, paths[i] + " cannot be listed");
            }
        }
        // The port takes paths of up to 258 characters.
        StringBuffer name = new StringBuffer(DIR);
        while (name.length() < 258) {
            name.append('n');
        }
        String longest = name.toString();
        writeFile(longest, 1);
        c.equal(1, NativeFile.fileSize(longest), "a path of 258 characters works");
        NativeFile.delete(longest);
        String tooLong = longest + "n";
        try {
            NativeFile.openFile(tooLong, NativeFile.READ_WRITE, 0);
            c.that(false, "a path of 259 characters opened");
        } catch (IOException e) {
            c.equal(-1, NativeFile.getType(tooLong), "a path of 259 characters fails");
        }
        // ".." that stays inside the root is an ordinary path.
        writeFile(DIR + "inside.txt", 2);
        c.equal(2, NativeFile.fileSize(DIR + "x/../inside.txt"), ".. inside the root resolves");
        NativeFile.delete(DIR + "inside.txt");
    }

    /**
     * The storage quota of the base directory refuses growth beyond it. Every file the
     * earlier checks made is gone again, so the port's running free quota equals the space
     * available on disk: exactly that much can be written, and not one byte more.
     */
    private static void quota(Check c) throws IOException {
        int available = NativeFile.availableSize(DIR);
        c.that(available > 0 && available <= 262144, "the quota is the 256K of the run: " + available);
        if (available <= 0 || available > 262144) {
            return;
        }
        c.equal(262144, NativeFile.totalSize(DIR), "the total is limited to the quota");
        c.equal(262144 - available, NativeFile.usedSize(DIR), "used is total minus available");
        c.equal(0, NativeFile.checkBaseDirAccess("/Windows/appdb/"), "the base directory is out of reach");
        c.equal(0, NativeFile.checkBaseDirAccess("/Windows/"), "the system folder is out of reach");
        c.equal(3, NativeFile.checkBaseDirAccess("/Other/"), "another directory is not");
        String path = DIR + "quota.bin";
        NativeFile f = NativeFile.openFile(path, NativeFile.READ_WRITE, 0);
        byte[] big = new byte[available + 1];
        try {
            f.write(big, 0, big.length);
            c.that(false, "a write past the quota");
        } catch (IOException e) {
            c.equal(path, e.getMessage(), "a write past the quota is an IOException");
        }
        c.equal(0, NativeFile.fileSize(path), "and writes nothing");
        f.write(big, 0, 1000);
        f.setPosition(0);
        f.write(big, 0, 1000);
        c.equal(1000, f.length(), "overwriting inside the file needs no quota");
        try {
            f.seek(available + 1);
            c.that(false, "a seek past the quota");
        } catch (IOException e) {
            c.equal(1000, f.length(), "a seek past the quota fails and keeps the length");
        }
        f.truncate(0);
        f.setPosition(0);
        f.write(big, 0, available);
        c.equal(available, f.length(), "the whole quota, with what truncate gave back");
        try {
            f.write(big, 0, 1);
            c.that(false, "one byte past a full quota");
        } catch (IOException e) {
            c.equal(available, NativeFile.fileSize(path), "not one byte more");
        }
        f.close();
        NativeFile.delete(path);
        f = NativeFile.openFile(path, NativeFile.READ_WRITE, 0);
        f.write(big, 0, available);
        c.equal(available, f.length(), "deleting gives the space back");
        f.close();
        NativeFile.delete(path);
    }
}
