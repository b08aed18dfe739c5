/*
 * The VM facade on the host: plain Java standing in for the device's C++ core while the image
 * builder (and the tests) run the compiler. It keeps the class registry with the final class
 * numbers (16 + index for image classes, primitives by their newarray codes), the three name
 * tables that hand out the final image keys ("<init>" and "<clinit>" placed first), a handle
 * table whose handles stand for object addresses, and symbolic addresses of runtime entries.
 * After seal() it behaves like the device: new classes get negative numbers, new names go to
 * the dynamic parts of the name tables.
 */
package com.zelk.vm;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.IdentityHashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public final class VM {
    public static final int METHOD_NAMES = 0;
    public static final int FIELD_NAMES = 1;
    public static final int SIGNATURES = 2;
    /** Handles start here and step by 4: word aligned, above every small verification type. */
    public static final int HANDLE_BASE = 0x00100000;
    /** Symbolic runtime entry addresses start here and step by 4. */
    public static final int ENTRY_BASE = 0x7f000000;
    /** The first image class number. */
    public static final int FIRST_IMAGE_NUMBER = 16;
    private static final String[] PRIMITIVES = {
        "boolean", "char", "float", "double", "byte", "short", "int", "long"};
    private static final int[] PRIMITIVE_SIZES = {1, 2, 4, 8, 1, 2, 4, 8};

    private static NameTable[] tables;
    private static List<ClassDescriptor> imageClasses;
    private static List<ClassDescriptor> loadedClasses;
    private static ClassDescriptor[] primitives;
    private static Map<String, ClassDescriptor> byName;
    private static List<Object> handles;
    private static Map<Object, Integer> handleOf;
    private static Map<String, String> interned;
    private static boolean sealed;
    private static int nextLoadedNumber;

    static {
        reset();
    }

    /** Static operations only. */
    private VM() {
    }

    /** Host only: forgets every class, name, handle and String, as a fresh VM. */
    public static synchronized void reset() {
        tables = new NameTable[] {
            NameTable.forMethodNames(), NameTable.forFieldNames(), NameTable.forSignatures()};
        // The two special method names take the first position of their buckets.
        tables[METHOD_NAMES].intern("<init>", true);
        tables[METHOD_NAMES].intern("<clinit>", true);
        imageClasses = new ArrayList<>();
        loadedClasses = new ArrayList<>();
        byName = new HashMap<>();
        handles = new ArrayList<>();
        handleOf = new IdentityHashMap<>();
        interned = new LinkedHashMap<>();
        sealed = false;
        nextLoadedNumber = -1;
        codeRanges = new ArrayList<>();
        primitives = new ClassDescriptor[PRIMITIVES.length];
        for (int i = 0; i < PRIMITIVES.length; i++) {
            ClassDescriptor c = new ClassDescriptor();
            c.name = internString(PRIMITIVES[i]);
            c.classNumber = 4 + i;
            c.flags = ClassDescriptor.PRIMITIVE | ClassDescriptor.ACC_PUBLIC | ClassDescriptor.ACC_FINAL
                | ClassDescriptor.ACC_ABSTRACT | ClassDescriptor.LAID_OUT | ClassDescriptor.PREPARED
                | ClassDescriptor.VERIFYING | ClassDescriptor.INITIALIZED | ClassDescriptor.FINISHED;
            c.size = PRIMITIVE_SIZES[i];
            primitives[i] = c;
            addressOf(c);
        }
    }

    /** Host only: closes the image; later classes and names are handled as on the device. */
    public static synchronized void seal() {
        sealed = true;
        for (NameTable t : tables) {
            t.seal();
        }
        loadedClasses = new ArrayList<>();
        nextLoadedNumber = -1;
    }

    /** Host only: the name table with the given number. */
    public static NameTable nameTable(int table) {
        return tables[table];
    }

    /** Host only: every image class in number order (index k has number 16 + k). */
    public static synchronized List<ClassDescriptor> imageClasses() {
        return new ArrayList<>(imageClasses);
    }

    /** Host only: the symbol name of a symbolic runtime entry address, or null. */
    public static String entryName(int address) {
        int i = (address - ENTRY_BASE) >> 2;
        return address >= ENTRY_BASE && i < RuntimeEntry.NAMES.length ? RuntimeEntry.NAMES[i] : null;
    }

    /** The key of a name in one of the three name tables; 0 when absent and add is false. */
    public static synchronized int internName(int table, byte[] b, int off, int len, boolean add) {
        return tables[table].intern(b, off, len, add);
    }

    /** Copies a key's name bytes into dst when it fits; returns the length, or -1 for an unknown key. */
    public static synchronized int nameBytes(int table, int key, byte[] dst) {
        return tables[table].getBytes(key, dst);
    }

    /** Forgets the dynamic parts of the three name tables. */
    public static synchronized void clearDynamicNames() {
        for (NameTable t : tables) {
            t.clearDynamic();
        }
    }

    /** Registers a new class under an interned name with the next class number, state -3. */
    public static synchronized void registerLoadedClass(ClassDescriptor c, String name) {
        c.name = internString(name);
        if (sealed) {
            int n = nextLoadedNumber--;
            if (n == -32) {
                n = nextLoadedNumber--; // -32 is never handed out
            }
            if (n <= -32768) {
                throw new Error("too many classes");
            }
            c.classNumber = n;
            loadedClasses.add(c);
        } else {
            c.classNumber = FIRST_IMAGE_NUMBER + imageClasses.size();
            imageClasses.add(c);
            loadedClasses.add(c);
        }
        c.size = ClassDescriptor.STATE_REGISTERED;
        byName.put(c.name, c);
        addressOf(c);
    }

    /** The class of that name in any state, or null; names starting with '[' create array classes. */
    public static synchronized ClassDescriptor loadClass(String name, boolean createPlaceholder) {
        ClassDescriptor c = byName.get(name);
        if (c != null) {
            return c;
        }
        if (name.startsWith("[")) {
            return createArrayClass(name);
        }
        if (!createPlaceholder || name.length() == 0) {
            return null;
        }
        c = new ClassDescriptor();
        registerLoadedClass(c, name);
        return c;
    }

    /** Makes the array class of a descriptor name; its handle is taken at once (it never moves). */
    private static ClassDescriptor createArrayClass(String name) {
        if (name.length() < 2) {
            return null;
        }
        char t = name.charAt(1);
        ClassDescriptor element;
        if (t == 'L') {
            if (!name.endsWith(";") || name.length() < 4) {
                return null;
            }
            element = loadClass(name.substring(2, name.length() - 1), true);
        } else if (t == '[') {
            element = loadClass(name.substring(1), true);
        } else {
            int i = "ZCFDBSIJ".indexOf(t);
            if (i < 0 || name.length() != 2) {
                return null;
            }
            element = primitives[i];
        }
        if (element == null) {
            return null;
        }
        ClassDescriptor c = new ClassDescriptor();
        registerLoadedClass(c, name);
        c.superclass = element;
        c.setSlotsAndDepth(0, 1);
        c.size = element.size == ClassDescriptor.STATE_REGISTERED ? ClassDescriptor.STATE_REGISTERED : 16;
        c.flags = 0x02c80410 | (element.flags & ClassDescriptor.ACC_PUBLIC);
        return c;
    }

    /** The class with the given number, or null. */
    public static synchronized ClassDescriptor classForNumber(int number) {
        if (number >= 4 && number <= 11) {
            return primitives[number - 4];
        }
        if (number >= FIRST_IMAGE_NUMBER) {
            int i = number - FIRST_IMAGE_NUMBER;
            return i < imageClasses.size() ? imageClasses.get(i) : null;
        }
        if (number < 0 && sealed) {
            for (ClassDescriptor c : loadedClasses) {
                if (c.classNumber == number) {
                    return c;
                }
            }
        }
        return null;
    }

    /** The number of classes in the table of classes defined in the current run. */
    public static synchronized int loadedClassCount() {
        return loadedClasses.size();
    }

    /** Class k of the current run's table, or null for an empty entry. */
    public static synchronized ClassDescriptor loadedClassAt(int k) {
        return k >= 0 && k < loadedClasses.size() ? loadedClasses.get(k) : null;
    }

    /** Empties the table of classes defined in the current run (before sealing: every class). */
    public static synchronized void clearLoadedClasses() {
        for (ClassDescriptor c : loadedClasses) {
            byName.remove(c.name);
        }
        if (!sealed) {
            imageClasses.clear();
        }
        loadedClasses = new ArrayList<>();
        nextLoadedNumber = -1;
        codeRanges.clear();
    }

    /** (start, end) pairs of the pieces of methods that span code blocks (made by reset). */
    private static ArrayList<Integer> codeRanges;

    /** Adds a code range of one method piece; its index, or -1 once 65536 pairs are held. */
    public static synchronized int registerCodeRange(int start, int end) {
        if (codeRanges.size() / 2 > 0xffff) {
            return -1;
        }
        codeRanges.add(start);
        codeRanges.add(end);
        return codeRanges.size() / 2 - 1;
    }

    /** Pair k of the code-range table as {start, end} (host tests read the pieces back). */
    public static synchronized int[] codeRange(int k) {
        return new int[] {codeRanges.get(2 * k), codeRanges.get(2 * k + 1)};
    }

    /** The address of a permanent object: a handle, handed out once per object. */
    public static synchronized int addressOf(Object o) {
        if (o == null) {
            return 0;
        }
        Integer h = handleOf.get(o);
        if (h == null) {
            h = HANDLE_BASE + 4 * handles.size();
            handles.add(o);
            handleOf.put(o, h);
        }
        return h;
    }

    /** The object at an address handed out by addressOf. */
    public static synchronized Object objectAt(int address) {
        int i = (address - HANDLE_BASE) >> 2;
        if (address < HANDLE_BASE || (address & 3) != 0 || i >= handles.size()) {
            throw new IllegalArgumentException("no object at 0x" + Integer.toHexString(address));
        }
        return handles.get(i);
    }

    /** The interned copy of s, made permanent and added to the intern table when new. */
    public static synchronized String internString(String s) {
        String t = interned.get(s);
        if (t == null) {
            t = s;
            interned.put(t, t);
            addressOf(t);
        }
        return t;
    }

    /** Host only: every interned String in the order it was first interned. */
    public static synchronized List<String> internedStrings() {
        return new ArrayList<>(interned.keySet());
    }

    /** The interned String of the same text, or null (lookup only). */
    public static synchronized String findInternedString(String s) {
        return interned.get(s);
    }

    /** The symbolic address of a runtime entry (RuntimeEntry numbers). */
    public static int runtimeEntry(int entry) {
        return ENTRY_BASE + 4 * entry;
    }

    /** Image classes on the host keep their linked member records. */
    public static boolean hasMemberTables() {
        return false;
    }

    /** No member tables on the host. */
    public static int[] memberWords(ClassDescriptor c) {
        return null;
    }
}
