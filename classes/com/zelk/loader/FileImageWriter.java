/*
 * The code sink of a compile at install: the suite's code goes into image blocks with every
 * address kept as a fixup, and finishImage makes the bytes of its code image file:
 *
 *   header   seven big-endian words: 0xCAFEB00B, the build key and the image header address
 *            of the running class image, the caller value, 0x64000000, 8192 (block size),
 *            the offset of the tail
 *   body     one raw deflate stream of groups (StreamImageBuilder.writeGroups)
 *   tail     big-endian: block count; symbol count and the values of serials 1..n; the
 *            primitive and reference statics sizes; the block stack-map table addresses; the
 *            dynamic names of the three name tables in key order; the run's class table in
 *            number order, each class with what the runtime needs of it (fields of the
 *            descriptor, methods with the pieces of those continued in other blocks, fields);
 *            the Strings and classes that symbols stand for; 0
 *   digest   SHA-256 of everything before it
 *
 * The loader makes the classes and Strings live objects of the heap again (classes under the
 * same numbers, names under the same keys) and relocates the blocks.
 */
package com.zelk.loader;

import com.zelk.compiler.ImageReader;
import com.zelk.compiler.StreamImageBuilder;
import com.zelk.io.DeflatingOutputStream;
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

    /** A writer over the running VM's objects. */
    public FileImageWriter() {
        super(new DeviceObjectModel());
    }

    /** Closes the image: stack maps, groups, tail and digest; returns the file's bytes. */
    public byte[] finishImage(int callerValue) throws IOException {
        flushAllStackMaps();
        ByteArrayOutputStream body = new ByteArrayOutputStream();
        DeflatingOutputStream deflater = new DeflatingOutputStream(body);
        try {
            DataOutputStream groups = new DataOutputStream(deflater);
            writeGroups(groups);
            groups.flush();
        } finally {
            deflater.close();
        }
        byte[] tail = tail();
        ByteArrayOutputStream file = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(file);
        out.writeInt(ImageChecks.MAGIC);
        out.writeInt(CodeImageNatives.buildKey());
        out.writeInt(CodeImageNatives.headerAddress());
        out.writeInt(callerValue);
        out.writeInt(ImageChecks.HEADER_WORD4);
        out.writeInt(BLOCK_SIZE);
        out.writeInt(ImageChecks.HEADER_BYTES + body.size());
        out.write(body.toByteArray());
        out.write(tail);
        out.flush();
        byte[] image = file.toByteArray();
        byte[] sealed = new byte[image.length + CodeImageNatives.DIGEST_BYTES];
        System.arraycopy(image, 0, sealed, 0, image.length);
        byte[] digest = CodeImageNatives.digest(image, 0, image.length);
        System.arraycopy(digest, 0, sealed, image.length, digest.length);
        return sealed;
    }

    /** The tail of the image (see the file comment). */
    private byte[] tail() throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream t = new DataOutputStream(bytes);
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
        t.flush();
        return bytes.toByteArray();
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
