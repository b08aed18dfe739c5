/*
 * The code sink of a compile at install: the suite's code goes into image blocks with every
 * address kept as a fixup, and the code image file is written as the compile goes, straight
 * to the file:
 *
 *   header   seven big-endian words: 0xCAFEB00B, the build key and the image header address
 *            of the running class image, the caller value, 0x64000000, 8192 (block size),
 *            the offset of the tail (0 until the image is finished, then patched)
 *   body     one raw deflate stream of groups, each written as soon as its four blocks leave
 *            the builder's ring (StreamImageBuilder.writeBlocks)
 *   tail     big-endian: block count; symbol count and the values of serials 1..n; the
 *            primitive and reference statics sizes; the block stack-map table addresses; the
 *            dynamic names of the three name tables in key order; the run's class table in
 *            number order, each class with what the runtime needs of it (fields of the
 *            descriptor, methods with the pieces of those continued in other blocks, fields);
 *            the Strings and classes that symbols stand for; 0
 *   seal     SHA-256 of the bytes from offset 28 up to the seal followed by the 28 bytes of
 *            the final header (ImageFileOutput), computed as the bytes go out
 *
 * The loader makes the classes and Strings live objects of the heap again (classes under the
 * same numbers, names under the same keys) and relocates the blocks.
 */
package com.zelk.loader;

import com.zelk.compiler.ImageReader;
import com.zelk.compiler.StreamImageBuilder;
import com.zelk.io.DeflatingOutputStream;
import com.zelk.io.NativeFileOutputStream;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;

public final class FileImageWriter extends StreamImageBuilder {
    /** First dynamic key of a name table and the blocks of its dynamic part. */
    static final int DYNAMIC_KEY = 0x8000;
    static final int DYNAMIC_BLOCKS = 128;

    /** The file's stream (digesting what passes). */
    private final ImageFileOutput file;
    /** The body's compressor, over file. */
    private final DeflatingOutputStream deflater;
    private final int callerValue;

    /**
     * A writer over the running VM's objects into the file of out (written from its start):
     * the header goes out at once, the groups as blocks leave the ring.
     */
    public FileImageWriter(NativeFileOutputStream out, int callerValue) throws IOException {
        super(new DeviceObjectModel());
        this.callerValue = callerValue;
        file = new ImageFileOutput(out);
        file.write(header(0), 0, ImageChecks.HEADER_BYTES);
        deflater = new DeflatingOutputStream(file);
        setGroupOutput(new DataOutputStream(deflater));
    }

    /** The header with the given tail offset. */
    private byte[] header(int tailOffset) {
        int[] words = {ImageChecks.MAGIC, CodeImageNatives.buildKey(), CodeImageNatives.headerAddress(), callerValue,
            ImageChecks.HEADER_WORD4, BLOCK_SIZE, tailOffset};
        byte[] h = new byte[ImageChecks.HEADER_BYTES];
        for (int i = 0; i < words.length; i++) {
            h[4 * i] = (byte) (words[i] >>> 24);
            h[4 * i + 1] = (byte) (words[i] >>> 16);
            h[4 * i + 2] = (byte) (words[i] >>> 8);
            h[4 * i + 3] = (byte) words[i];
        }
        return h;
    }

    /**
     * Closes the image: the blocks still in the ring and their stack maps go out, the deflate
     * stream ends, the tail follows uncompressed, the header gets its tail offset and the seal
     * closes the file's bytes.
     */
    public void finishImage() throws IOException {
        finishBlocks();
        deflater.close();
        int tailOffset = file.position();
        DataOutputStream t = new DataOutputStream(file);
        tail(t);
        t.flush();
        file.seal(header(tailOffset));
    }

    /** Writes the tail of the image (see the file comment) to t. */
    private void tail(DataOutputStream t) throws IOException {
        ImageReader r = reader();
        t.writeInt(blockCount());
        int n = symbolCount();
        t.writeInt(n);
        for (int i = 1; i <= n; i++) {
            t.writeInt(symbolValue(i));
        }
        t.writeInt(r.primitiveStaticsSize());
        t.writeInt(r.referenceStaticsSize());
        t.writeInt(r.stackMapCount());
        for (int i = 0; i < r.stackMapCount(); i++) {
            t.writeInt(r.stackMapAddress(i));
        }
        for (int table = VM.METHOD_NAMES; table <= VM.SIGNATURES; table++) {
            writeNames(t, table);
        }
        int classes = VM.loadedClassCount();
        t.writeInt(classes);
        for (int k = 0; k < classes; k++) {
            writeClass(t, VM.loadedClassAt(k));
        }
        t.writeInt(r.objectCount());
        for (int i = 0; i < r.objectCount(); i++) {
            Object o = r.objectAt(i);
            t.writeInt(r.serialOf(o));
            if (o instanceof String) {
                t.writeInt(ImageChecks.OBJECT_STRING);
                writeChars(t, (String) o);
            } else if (o instanceof ClassDescriptor) {
                t.writeInt(ImageChecks.OBJECT_CLASS);
                writeChars(t, ((ClassDescriptor) o).name);
            } else {
                throw new Error("no image form for " + o);
            }
        }
        t.writeInt(0);
    }

    /** The dynamic names of one table in key order: count, then key, length and bytes each. */
    private static void writeNames(DataOutputStream t, int table) throws IOException {
        ByteArrayOutputStream names = new ByteArrayOutputStream();
        DataOutputStream o = new DataOutputStream(names);
        int count = 0;
        for (int block = 0; block < DYNAMIC_BLOCKS; block++) {
            for (int pos = 1; pos < 256; pos++) {
                int key = DYNAMIC_KEY | block << 8 | pos;
                int len = VM.nameBytes(table, key, null);
                if (len < 0) {
                    break;
                }
                byte[] b = new byte[len];
                VM.nameBytes(table, key, b);
                o.writeInt(key);
                o.writeInt(len);
                o.write(b);
                count++;
            }
        }
        o.flush();
        t.writeInt(count);
        t.write(names.toByteArray());
    }

    /** A String as its length and UTF-16 units. */
    static void writeChars(DataOutputStream t, String s) throws IOException {
        t.writeInt(s.length());
        for (int i = 0; i < s.length(); i++) {
            t.writeChar(s.charAt(i));
        }
    }

    /** One entry of the class table. */
    private void writeClass(DataOutputStream t, ClassDescriptor c) throws IOException {
        if (c == null) {
            t.writeInt(ImageChecks.ENTRY_EMPTY);
            return;
        }
        boolean loaded = (c.flags & ClassDescriptor.LOADED) != 0 && !c.isArray();
        int kind = !loaded ? ImageChecks.ENTRY_NAMED : c.size >= 0 ? ImageChecks.ENTRY_DEFINED : ImageChecks.ENTRY_FAILED;
        t.writeInt(kind);
        writeChars(t, c.name);
        t.writeInt(c.classNumber);
        if (kind == ImageChecks.ENTRY_NAMED) {
            return;
        }
        t.writeInt(c.flags);
        t.writeInt(c.size);
        if (kind == ImageChecks.ENTRY_FAILED) {
            Throwable e = c.failure();
            writeChars(t, e == null || e.getMessage() == null ? "" : e.getMessage());
            return;
        }
        writeChars(t, c.superclass == null ? "" : c.superclass.name);
        int ni = c.interfaces == null ? 0 : c.interfaces.length;
        t.writeInt(ni);
        for (int i = 0; i < ni; i++) {
            writeChars(t, c.interfaces[i].name);
        }
        t.writeInt(c.slotsAndDepth);
        t.writeInt(c.dispatchTable);
        t.writeInt(c.noArgConstructor);
        t.writeInt(c.staticInitializer);
        t.writeInt(c.memberCounts);
        int methods = 0;
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            methods++;
        }
        t.writeInt(methods);
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            t.writeInt(m.flags);
            t.writeInt(m.nameKey);
            t.writeInt(m.signatureKey);
            t.writeInt(m.code);
            t.writeInt(m.slot);
            t.writeInt(m.maxLocals);
            t.writeInt(m.maxStack);
            int[] p = piecesOf(m);
            int n = p == null ? 0 : p.length / 2;
            t.writeInt(n);
            for (int i = 0; i < 2 * n; i++) {
                t.writeInt(p[i]);
            }
        }
        int fields = 0;
        for (FieldInfo f = c.fields; f != null; f = f.next) {
            fields++;
        }
        t.writeInt(fields);
        for (FieldInfo f = c.fields; f != null; f = f.next) {
            t.writeInt(f.flags);
            t.writeInt(f.nameKey);
            t.writeInt(f.typeCode);
            t.writeInt(f.offset);
            t.writeInt(f.value);
            t.writeInt(f.valueLow);
        }
    }
}
