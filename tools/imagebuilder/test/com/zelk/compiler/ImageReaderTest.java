/*
 * The records an image's directory writes when the image is closed: Strings with their
 * characters in a block or, past a block, as long strings; intern-bucket chains between the
 * image's own Strings; class records with references to registered objects by symbol and to
 * class-image objects by address; interfaces and all classes as Class[] records; lock serials
 * continuing from the class image's and one absolute static per class.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.*;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

class ImageReaderTest {
    /** Class-image objects live at this address in the test's world. */
    static final int RESIDENT = 0x00A00000;
    static final int LOCKS = 100;

    /** Classes of the class image (numbers 4 and up) live there; Strings never do here. */
    static final class Model implements ImageObjectModel {
        public boolean isImageResident(Object o) {
            return o instanceof ClassDescriptor && ((ClassDescriptor) o).classNumber >= 0;
        }

        public int imageAddress(Object o) {
            return RESIDENT;
        }

        public boolean isClass(Object o) {
            return o instanceof ClassDescriptor;
        }

        public boolean isRegistrableClass(Object c) {
            return !isImageResident(c) && ((ClassDescriptor) c).size != ClassDescriptor.STATE_REGISTERED;
        }

        public Object nameOf(Object c) {
            return ((ClassDescriptor) c).name;
        }

        public Object superclassOf(Object c) {
            return ((ClassDescriptor) c).superclass;
        }

        public Object[] interfacesOf(Object c) {
            ClassDescriptor[] i = ((ClassDescriptor) c).interfaces;
            return i == null ? new Object[0] : i;
        }
    }

    /** A builder that keeps blocks in memory and records fixups by kind and site. */
    static final class RecordImage extends ImageBuilder {
        final List<int[]> code = new ArrayList<>();
        final List<int[]> statics = new ArrayList<>();
        final List<int[]> symbols = new ArrayList<>();

        RecordImage() {
            super(new Model(), 8, LOCKS);
        }

        public void writeCodeAddress(int site, int target, int flag) {
            writeInt(site, target);
            code.add(new int[] {site, target});
        }

        public void writeStaticAddress(int site, int address) {
            writeInt(site, address);
            statics.add(new int[] {site, address});
        }

        public void writeBranch(int site, int instruction, int flag) {
            writeInt(site, instruction);
        }

        public void addSymbolFixup(int site, int serial, int kind) {
            writeInt(site, 0);
            symbols.add(new int[] {site, serial});
        }

        /** The target recorded for a site in a fixup list, or -1. */
        static int at(List<int[]> list, int site) {
            for (int[] f : list) {
                if (f[0] == site) {
                    return f[1];
                }
            }
            return -1;
        }
    }

    /** A loaded class. */
    private static ClassDescriptor loaded(String name, ClassDescriptor sup, int flags, int size, int number) {
        ClassDescriptor c = new ClassDescriptor();
        c.name = VM.internString(name);
        c.superclass = sup;
        c.flags = ClassDescriptor.LOADED | ClassDescriptor.PREPARED | flags;
        c.size = size;
        c.classNumber = number;
        return c;
    }

    @Test
    void recordsOfStringsAndClasses() throws Exception {
        Harness.bootLibrary();
        ClassDescriptor object = VM.loadClass("java.lang.Object", false);
        ClassDescriptor iface = loaded("t.I", object, ClassDescriptor.ACC_INTERFACE | ClassDescriptor.ACC_ABSTRACT, 0, -1);
        iface.setSlotsAndDepth(1, 0);
        ClassDescriptor cls = loaded("t.C", object, ClassDescriptor.ACC_PUBLIC, 20, -2);
        cls.interfaces = new ClassDescriptor[] {iface};
        cls.setSlotsAndDepth(4, 1);
        cls.dispatchTable = 0x40001000;
        cls.noArgConstructor = 0x40001100;
        ClassDescriptor failed = loaded("t.F", object, 0, ClassDescriptor.STATE_FAILED, -3);
        failed.dispatchTable = 0x40002000;

        RecordImage img = new RecordImage();
        ImageReader r = img.reader();
        img.registerClass(cls);
        r.registerObject(failed.name);
        r.registerObject(failed);
        r.registerObject("Aa");
        r.registerObject("BB");
        StringBuilder big = new StringBuilder();
        for (int i = 0; i < 4097; i++) {
            big.append((char) ('a' + i % 26));
        }
        String longText = big.toString();
        String blockText = longText.substring(1);
        r.registerObject(longText);
        r.registerObject(blockText);
        assertEquals(3, r.classCount());
        r.buildRecords();

        // Strings: header, characters, length, intern chain, flag byte.
        int aa = img.symbolValue(r.serialOf("Aa"));
        int bb = img.symbolValue(r.serialOf("BB"));
        assertEquals(VM.loadClass("java.lang.String", false).dispatchTable, img.readInt(aa));
        assertEquals(7, img.readInt(aa + 4), "no hash in a String record");
        int chars = RecordImage.at(img.code, aa + 0x10);
        assertEquals('A' | 'a' << 16, img.readInt(chars));
        assertEquals(2, img.readInt(aa + 0x14));
        assertEquals(0, img.readInt(aa + 0x18), "first of its bucket");
        assertEquals(r.serialOf("Aa"), RecordImage.at(img.symbols, bb + 0x18), "BB chains to Aa (same hash)");
        assertEquals(1, img.readInt(bb + 0x1C));

        // The 4097-character String goes to the tail, the 4096-character one fits a block.
        assertEquals(1, r.longStringCount());
        int longRecord = img.symbolValue(r.serialOf(longText));
        int longSerial = RecordImage.at(img.symbols, longRecord + 0x10);
        assertTrue(longSerial > 0);
        assertEquals(-1, RecordImage.at(img.code, longRecord + 0x10));
        int blockRecord = img.symbolValue(r.serialOf(blockText));
        assertTrue(RecordImage.at(img.code, blockRecord + 0x10) > 0, "4096 characters fit one block");

        // Lock serials continue from the class image's, in registration order; Class[] takes slot 0.
        int nameRecord = img.symbolValue(r.serialOf("t.C"));
        assertEquals((LOCKS << 1) | 1, img.readInt(nameRecord + 8));
        int c = img.symbolValue(r.serialOf(cls));
        assertEquals(((LOCKS + 3) << 1) | 1, img.readInt(c + 8), "t.C, t.I, interface t.I, then the class");
        assertNotEquals(0, img.readInt(c + 4) >>> 8, "class records carry a hash");
        assertEquals(7, img.readInt(c + 4) & 0xff);

        // The class record.
        assertEquals(VM.loadClass("java.lang.Class", false).dispatchTable, img.readInt(c));
        assertEquals(cls.flags, img.readInt(c + 0x0C));
        assertEquals(r.serialOf("t.C"), RecordImage.at(img.symbols, c + 0x10));
        assertEquals(RESIDENT, img.readInt(c + 0x14), "java.lang.Object by its class-image address");
        int interfaces = RecordImage.at(img.code, c + 0x18);
        assertEquals(1, img.readInt(interfaces + 0x0C));
        assertEquals(1, img.readInt(interfaces + 8), "Class[] takes the shared slot");
        assertEquals(r.serialOf(iface), RecordImage.at(img.symbols, interfaces + 16));
        assertEquals(20, img.readInt(c + 0x1C));
        assertEquals(4 | 1 << 16, img.readInt(c + 0x20), "slot count and depth halfwords");
        assertEquals(0x40001000, RecordImage.at(img.code, c + 0x24));
        assertEquals(0x40001100, RecordImage.at(img.code, c + 0x28));
        assertEquals(0, img.readInt(c + 0x2C));
        assertEquals(0xfffe, img.readInt(c + 0x30));
        assertEquals(0, img.readInt(c + 0x38));

        // A failed class keeps no table or code.
        int f = img.symbolValue(r.serialOf(failed));
        assertEquals(-1, img.readInt(f + 0x1C));
        assertEquals(0, img.readInt(f + 0x24));
        assertEquals(-1, RecordImage.at(img.code, f + 0x24));

        // One absolute static per class, in record order; all classes in the Class[] record.
        List<Integer> abs = new ArrayList<>();
        for (int[] s : img.statics) {
            abs.add(s[1]);
        }
        assertEquals(List.of(0x55C00000, 0x55C00001, 0x55C00002), abs);
        assertEquals(3, r.absoluteStaticsSize());
        int all = r.classArray();
        assertEquals(3, img.readInt(all + 0x0C));
        assertEquals(r.serialOf(iface), RecordImage.at(img.symbols, all + 16));
        assertEquals(r.serialOf(cls), RecordImage.at(img.symbols, all + 20));
        assertEquals(r.serialOf(failed), RecordImage.at(img.symbols, all + 24));
    }
}
