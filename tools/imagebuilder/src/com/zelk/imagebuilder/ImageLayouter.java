/*
 * Lays out every record of the class image once the compiler is done: the header, the class
 * descriptors (each behind its name String and interfaces array) with their member tables
 * and DispatchTables, the remaining Strings, the character pool, the intern table, the
 * built-in property table, the class table with the static-initialiser list, the three name
 * tables, the compiled code and the stack-map root. Records are placed first and filled
 * second, so every reference knows its target's offset. Identity hashes are never 0; class
 * descriptors own lock slots 1..C in placement order, the Strings the slots after them, and
 * every other object shares slot 0.
 */
package com.zelk.imagebuilder;

import com.zelk.compiler.DispatchTableLayout;
import com.zelk.compiler.ImageBuilder;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.NameTable;
import com.zelk.vm.VM;
import java.util.ArrayList;
import java.util.IdentityHashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public final class ImageLayouter {
    /** Header values of this system. */
    public static final int STACK_INITIAL = 22000;
    public static final int STACK_MAX = 32768;
    public static final int STACK_MARGIN = 12500;
    public static final int THREAD_TABLE_CAPACITY = 64;
    public static final int TICK_MICROS = 10000;
    public static final int SENTINEL_SIZE = 0x7fffffff;
    public static final int INTERN_BUCKETS = 2048;
    public static final int PROPERTY_BUCKETS = 16;
    /** Class flag bits every image class carries: the states of a completed definition. */
    public static final int DEFINITION_STATES =
        0x00010000 | 0x00040000 | 0x00080000 | 0x00100000 | 0x00200000 | 0x20000000 | 0x40000000;
    /** Class flag bits kept from the compiler's descriptor. */
    private static final int KEPT_CLASS_FLAGS = 0xffff | ClassDescriptor.PRIMITIVE | ClassDescriptor.ARRAY
        | ClassDescriptor.THROWABLE | ClassDescriptor.FINALIZABLE | ClassDescriptor.LISTED_API;
    /** Method flag bits kept from the compiler's MethodInfo. */
    private static final int KEPT_METHOD_FLAGS = 0xffff | MethodInfo.LISTED_API | MethodInfo.CONSTRUCTOR
        | MethodInfo.HAS_HANDLERS | ImageLayouter.MEMBER_BOUND_NATIVE | ImageLayouter.MEMBER_STUB_NATIVE;
    /** Field flag bits kept from the compiler's FieldInfo. */
    private static final int KEPT_FIELD_FLAGS = 0xffff | FieldInfo.LISTED_API | FieldInfo.CONSTANT_INLINE;
    public static final int MEMBER_BOUND_NATIVE = 0x20000000;
    public static final int MEMBER_STUB_NATIVE = 0x00800000;
    public static final int NO_SLOT = 0xffff;
    public static final int STATUS_IMAGE = 3;
    public static final int SHARED_LOCK = 1;

    /** What the layout is made of. */
    public static final class Input {
        public List<ClassDescriptor> classes;
        public ClassDescriptor[] primitives;
        public List<String> strings;
        public List<String[]> properties;
        public NameTable[] nameTables;
        public ClassImageWriter writer;
        /** Symbolic addresses of native functions. */
        public Map<Integer, String> nativeSymbols;
        /** How each native method is bound (MEMBER_BOUND_NATIVE or MEMBER_STUB_NATIVE). */
        public Map<MethodInfo, Integer> nativeForms;
        public int buildKey;
    }

    /** What the layout gives. */
    public static final class Result {
        public ImageData data;
        public int staticsSize;
        public int referenceStaticsSize;
        public int primitiveStaticsSize;
        public int classCount;
        public int descriptorCount;
        public int stringCount;
        public int lockCount;
        public int methodsWithoutCode;
        public int initializerCount;
        public int codeOffset;
        public int codeSize;
        public int stackMapTables;
        /** Pieces of methods' code beyond each one's first. */
        public int laterPieces;
        /** Class number of each laid-out class by name. */
        public Map<String, Integer> classNumbers = new LinkedHashMap<>();
    }

    private final Input in;
    private final Result out = new Result();
    private final ImageData d = new ImageData();
    private final Map<Object, Integer> placed = new IdentityHashMap<>();
    private final Map<ClassDescriptor, Integer> tableV = new IdentityHashMap<>();
    private final List<ClassDescriptor> descriptors = new ArrayList<>();
    private final List<String> stringOrder = new ArrayList<>();
    private final Map<ClassDescriptor, Integer> interfaceArrays = new IdentityHashMap<>();
    private int hashState = 0x2f6b1d;
    private int codeEnd;
    private int header;
    private int absoluteBase;

    /** A layouter over its input. */
    private ImageLayouter(Input in) {
        this.in = in;
        out.data = d;
    }

    /** Lays out and fills every record. */
    public static Result layout(Input in) {
        return new ImageLayouter(in).run();
    }

    /** Placement, then filling. */
    private Result run() {
        ImageBuilder w = in.writer;
        codeEnd = in.writer.codeEnd();
        out.referenceStaticsSize = w.reader().referenceStaticsSize();
        out.primitiveStaticsSize = w.reader().primitiveStaticsSize();
        absoluteBase = out.referenceStaticsSize + out.primitiveStaticsSize;
        int staticsSize = absoluteBase + in.classes.size() + in.primitives.length;
        out.staticsSize = (staticsSize + 7) & ~7;
        d.allocate(16, 16);
        header = d.allocateRecord(Layout.Extra.HDR_SIZE, 4, "header", "image header");
        for (ClassDescriptor p : in.primitives) {
            placeClass(p);
        }
        for (ClassDescriptor c : in.classes) {
            placeClass(c);
        }
        for (String s : in.strings) {
            placeString(s);
        }
        out.descriptorCount = descriptors.size();
        out.stringCount = stringOrder.size();
        out.classCount = in.classes.size();
        out.lockCount = 1 + descriptors.size() + stringOrder.size();
        Map<String, Integer> chars = placeCharacters();
        int intern = placeInternTable();
        int properties = placePropertyTable();
        int classTable = placeClassTable();
        int[] names = new int[3];
        for (int i = 0; i < 3; i++) {
            names[i] = placeNameTable(in.nameTables[i], i);
        }
        out.codeOffset = d.allocateRecord(codeEnd - ImageBuilder.CODE_BASE, 32, "code", "compiled code");
        out.codeSize = codeEnd - ImageBuilder.CODE_BASE;
        int root = placeStackMapRoot();
        int pieces = placeCodePieces();
        int trailer = d.allocateRecord(8, 4, "trailer", "image base and end");
        d.alignEnd();
        int end = d.size();

        int lock = 1;
        for (ClassDescriptor c : descriptors) {
            fillClass(c, lock++);
        }
        for (String s : stringOrder) {
            fillString(s, lock++, chars.get(s));
        }
        fillCode();
        fillInitializers(classTable);
        fillHeader(intern, properties, classTable, names, root, end);
        d.putImageRef(header + Layout.HDR_CODE_PIECES, pieces);
        d.putImageRef(trailer, 0);
        d.putImageRef(trailer + 4, end);
        return out;
    }

    // ---- placement ----

    /** A class: its name String, its interfaces array, its descriptor, its DispatchTable. */
    private void placeClass(ClassDescriptor c) {
        if (c.name != null) {
            placeString(c.name);
        }
        ClassDescriptor[] list = c.isArray() ? null : c.interfaces;
        if (list != null && list.length > 0) {
            interfaceArrays.put(c, d.allocateRecord(Layout.ARRAY_HEADER_SIZE + 4 * list.length, 8,
                "Class[]", "interfaces of " + c.name));
        }
        int n = memberCount(c);
        int at = d.allocateRecord(Layout.CLASS_MEMBERS + Layout.MEMBER_SIZE * n, 8, "class",
            c.name + " #" + c.classNumber);
        placed.put(c, at);
        descriptors.add(c);
        out.classNumbers.put(c.name, c.classNumber);
        DispatchTableLayout t = in.writer.tableOf(c);
        if (t != null) {
            int r = d.allocateRecord(t.byteSize(), 8, "dispatch", c.name);
            tableV.put(c, r + t.bytesBelow());
        }
    }

    /** A String record (once per String). */
    private void placeString(String s) {
        if (placed.containsKey(s)) {
            return;
        }
        if (VM.findInternedString(s) != s) {
            throw new IllegalStateException("image String not interned: \"" + s + "\"");
        }
        placed.put(s, d.allocateRecord(Layout.STRING_SIZE, 8, "String", quote(s)));
        stringOrder.add(s);
    }

    /** The character pool: every String's UTF-16 units, without terminators. */
    private Map<String, Integer> placeCharacters() {
        Map<String, Integer> at = new IdentityHashMap<>();
        int total = 0;
        for (String s : stringOrder) {
            total += 2 * s.length();
        }
        int pool = d.allocateRecord(total, 4, "chars", "character pool");
        int p = pool;
        for (String s : stringOrder) {
            at.put(s, p);
            for (int i = 0; i < s.length(); i++, p += 2) {
                d.putHalf(p, s.charAt(i));
            }
        }
        return at;
    }

    /** The intern table: String[2048], each bucket a chain through the Strings' next words. */
    private int placeInternTable() {
        int t = arrayRecord("String[]", "intern table", INTERN_BUCKETS, classNamed("[Ljava.lang.String;"));
        int[] last = new int[INTERN_BUCKETS];
        for (String s : stringOrder) {
            int b = s.hashCode() & (INTERN_BUCKETS - 1);
            int rec = placed.get(s);
            if (last[b] == 0) {
                d.putImageRef(t + Layout.ARRAY_DATA + 4 * b, rec);
            } else {
                d.putImageRef(last[b] + Layout.STRING_NEXT, rec);
            }
            last[b] = rec;
        }
        return t;
    }

    /** The built-in property table: String[][] of 16 buckets of key, value pairs. */
    private int placePropertyTable() {
        List<List<String>> buckets = new ArrayList<>();
        for (int i = 0; i < PROPERTY_BUCKETS; i++) {
            buckets.add(new ArrayList<>());
        }
        for (String[] kv : in.properties) {
            List<String> b = buckets.get(kv[0].hashCode() & (PROPERTY_BUCKETS - 1));
            b.add(kv[0]);
            b.add(kv[1]);
        }
        ClassDescriptor rows = classNamed("[Ljava.lang.String;");
        int[] at = new int[PROPERTY_BUCKETS];
        for (int i = 0; i < PROPERTY_BUCKETS; i++) {
            List<String> b = buckets.get(i);
            if (b.isEmpty()) {
                continue;
            }
            at[i] = arrayRecord("String[]", "properties bucket " + i, b.size(), rows);
            for (int k = 0; k < b.size(); k++) {
                d.putImageRef(at[i] + Layout.ARRAY_DATA + 4 * k, stringRecord(b.get(k)));
            }
        }
        int t = arrayRecord("String[][]", "property table", PROPERTY_BUCKETS, classNamed("[[Ljava.lang.String;"));
        for (int i = 0; i < PROPERTY_BUCKETS; i++) {
            if (at[i] != 0) {
                d.putImageRef(t + Layout.ARRAY_DATA + 4 * i, at[i]);
            }
        }
        return t;
    }

    /** Static initialisers in class-number order, as the class table lists them. */
    private List<MethodInfo> initializers = new ArrayList<>();

    /** The class table with the static-initialiser list behind its last element. */
    private int placeClassTable() {
        List<Integer> inits = new ArrayList<>();
        List<ClassDescriptor> list = in.classes;
        List<MethodInfo> initMethods = new ArrayList<>();
        for (ClassDescriptor c : list) {
            MethodInfo m = staticInitializer(c);
            if (m != null && m.code != 0) {
                initMethods.add(m);
            }
        }
        int n = list.size();
        int t = d.allocateRecord(Layout.ARRAY_HEADER_SIZE + 4 * n + 4 * (initMethods.size() + 1), 8,
            "Class[]", "class table and static initialisers");
        objectHeader(t, classNamed("[Ljava.lang.Class;"), 0);
        d.putWord(t + Layout.ARRAY_LENGTH, n);
        for (int k = 0; k < n; k++) {
            ClassDescriptor c = list.get(k);
            if (c.classNumber != VM.FIRST_IMAGE_NUMBER + k) {
                throw new IllegalStateException(c.name + " has number " + c.classNumber + " at index " + k);
            }
            d.putImageRef(t + Layout.ARRAY_DATA + 4 * k, placed.get(c));
        }
        initializers = initMethods;
        out.initializerCount = initMethods.size();
        return t;
    }

    /** The static-initialiser list behind the class table's last element; filled once the code
     *  has its place, since the list points into it. */
    private void fillInitializers(int classTable) {
        int p = classTable + Layout.ARRAY_DATA + 4 * in.classes.size();
        for (MethodInfo m : initializers) {
            codePointer(p, m.code, "static initialiser of " + m.owner.name);
            p += 4;
        }
    }

    /** A name table: [shift][one pointer per bucket], empty buckets 0, then the buckets' bytes. */
    private int placeNameTable(NameTable t, int which) {
        String[] names = {"method names", "field names", "signatures"};
        int n = t.bucketCount();
        int at = d.allocateRecord(4 + 4 * n, 4, "names", names[which]);
        d.putWord(at, t.shift());
        int data = d.size();
        for (int b = 0; b < n; b++) {
            byte[] run = t.imageBucket(b);
            if (run.length <= 1) {
                continue;
            }
            int r = d.allocate(run.length, 1);
            d.putBytes(r, run, 0, run.length);
            d.putImageRef(at + 4 + 4 * b, r);
        }
        d.addRecord(new ImageData.Record(data, d.size() - data, "namedata", names[which] + " data"));
        d.alignEnd();
        return at;
    }

    /** The stack-map root: [count][one chain per written table, each a single record]. */
    private int placeStackMapRoot() {
        int n = in.writer.reader().stackMapCount();
        out.stackMapTables = n;
        int at = d.allocateRecord(4 + 4 * n, 4, "stackmaps", "stack-map root");
        d.putWord(at, n);
        for (int i = 0; i < n; i++) {
            d.putImageRef(at + 4 + 4 * i, codeImageOffset(in.writer.reader().stackMapAddress(i)));
        }
        return at;
    }

    /**
     * The later pieces of methods whose code is in more than one: [count][start, end, class
     * record, index of the method among its class's methods] each, so that a lookup by code
     * address finds them (a member entry holds the first piece alone).
     */
    private int placeCodePieces() {
        List<MethodInfo> methods = in.writer.splitMethods();
        List<int[]> pieces = in.writer.splitPieces();
        int n = 0;
        for (int[] p : pieces) {
            n += p.length / 2 - 1;
        }
        out.laterPieces = n;
        int at = d.allocateRecord(4 + 16 * n, 4, "pieces", "later code pieces");
        d.putWord(at, n);
        int e = at + 4;
        for (int k = 0; k < methods.size(); k++) {
            MethodInfo m = methods.get(k);
            int index = 0;
            for (MethodInfo x = m.owner.methods; x != m; x = x.next) {
                index++;
            }
            int[] p = pieces.get(k);
            for (int i = 2; i < p.length; i += 2, e += 16) {
                d.putImageRef(e, codeImageOffset(p[i]));
                d.putImageRef(e + 4, codeImageOffset(p[i + 1]));
                d.putImageRef(e + 8, placed.get(m.owner));
                d.putWord(e + 12, index);
            }
        }
        return at;
    }

    // ---- filling ----

    /** The image header. */
    private void fillHeader(int intern, int properties, int classTable, int[] names, int root, int end) {
        int h = header;
        d.putStaticsRef(h + Layout.HDR_STATICS_START, 0);
        d.putStaticsRef(h + Layout.HDR_STATICS_END, out.staticsSize);
        d.putImageRef(h + Layout.HDR_IMAGE_BASE, 0);
        d.putImageRef(h + Layout.Extra.HDR_METHOD_NAMES, names[0]);
        d.putImageRef(h + Layout.Extra.HDR_FIELD_NAMES, names[1]);
        d.putImageRef(h + Layout.HDR_INTERN_TABLE, intern);
        d.putImageRef(h + Layout.HDR_CLASS_TABLE, classTable);
        d.putImageRef(h + Layout.Extra.HDR_SIGNATURES, names[2]);
        d.putWord(h + Layout.HDR_BUILD_KEY, in.buildKey);
        d.putWord(h + Layout.HDR_STACK_INITIAL, STACK_INITIAL);
        d.putWord(h + Layout.HDR_STACK_MAX, STACK_MAX);
        d.putImageRef(h + Layout.Extra.HDR_IMAGE_END, end);
        d.putStaticsRef(h + Layout.HDR_REF_STATICS_START, 0);
        d.putStaticsRef(h + Layout.HDR_REF_STATICS_END, out.referenceStaticsSize);
        d.putWord(h + Layout.HDR_LOCK_COUNT, out.lockCount);
        d.putWord(h + Layout.HDR_STACK_MARGIN, STACK_MARGIN);
        d.putImageRef(h + Layout.Extra.HDR_CODE_START, out.codeOffset);
        d.putImageRef(h + Layout.HDR_PROPERTY_TABLE, properties);
        d.putWord(h + Layout.HDR_THREAD_TABLE_CAPACITY, THREAD_TABLE_CAPACITY);
        d.putWord(h + Layout.HDR_TICK_MICROS, TICK_MICROS);
        d.putImageRef(h + Layout.HDR_STACK_MAP_ROOT, root);
        d.putWord(h + Layout.Extra.HDR_SENTINEL_NEXT, 0);
        d.putWord(h + Layout.Extra.HDR_SENTINEL_SIZE, SENTINEL_SIZE);
    }

    /** A descriptor, its interfaces array and its DispatchTable. */
    private void fillClass(ClassDescriptor c, int lock) {
        int r = placed.get(c);
        objectHeader(r, classNamed("java.lang.Class"), lock);
        int flags = (c.flags & KEPT_CLASS_FLAGS) | DEFINITION_STATES;
        if (c.isArray()) {
            flags |= ClassDescriptor.ARRAY_BIT;
        }
        d.putWord(r + Layout.CLASS_FLAGS, flags);
        ref(r + Layout.CLASS_NAME, c.name);
        if (!c.isInterface()) {
            ref(r + Layout.CLASS_SUPER, c.superclass);
        }
        Integer ia = interfaceArrays.get(c);
        if (ia != null) {
            objectHeader(ia, classNamed("[Ljava.lang.Class;"), 0);
            d.putWord(ia + Layout.ARRAY_LENGTH, c.interfaces.length);
            for (int i = 0; i < c.interfaces.length; i++) {
                ref(ia + Layout.ARRAY_DATA + 4 * i, c.interfaces[i]);
            }
            d.putImageRef(r + Layout.CLASS_INTERFACES, ia);
        }
        d.putWord(r + Layout.CLASS_INSTANCE_SIZE, c.size);
        int slots = c.isArray() ? rootSlots() : c.slotCount();
        int depth = c.isArray() ? 1 : c.isInterface() || c.isPrimitive() ? 0 : c.depth();
        d.putWord(r + Layout.CLASS_SLOTS_DEPTH, (slots << 16) | (depth & 0xffff));
        Integer v = tableV.get(c);
        if (v != null) {
            d.putImageRef(r + Layout.CLASS_DISPATCH, v);
            fillDispatchTable(c, v);
        }
        MethodInfo ctor = noArgConstructor(c);
        codePointer(r + Layout.CLASS_CONSTRUCTOR, ctor == null ? 0 : ctor.code, "constructor of " + c.name);
        MethodInfo init = staticInitializer(c);
        // The descriptor holds the initialiser's body: its entry goes through the class
        // initialisation of the runtime, which runs the body once (entering there again would
        // find the class being initialised by this thread and skip the body).
        int body = init == null ? 0 : c.staticInitializer != 0 ? c.staticInitializer : init.code;
        codePointer(r + Layout.CLASS_CLINIT, body, "static initialiser of " + c.name);
        d.putWord(r + Layout.CLASS_NUMBER, c.classNumber & 0xffff);
        int index = lock - 1;
        d.putStaticsRef(r + Layout.CLASS_INIT_STATE, absoluteBase + index);
        int methods = 0;
        int fields = 0;
        int m = r + Layout.CLASS_MEMBERS;
        if (!c.isArray() && !c.isPrimitive()) {
            for (MethodInfo x = c.methods; x != null; x = x.next, m += Layout.MEMBER_SIZE, methods++) {
                fillMethod(m, x);
            }
            for (FieldInfo f = c.fields; f != null; f = f.next, m += Layout.MEMBER_SIZE, fields++) {
                fillField(m, f);
            }
        }
        d.putWord(r + Layout.CLASS_MEMBER_COUNTS, (fields << 16) | methods);
    }

    /** One method entry. */
    private void fillMethod(int m, MethodInfo x) {
        Integer nativeForm = in.nativeForms.get(x);
        int flags = (x.flags & KEPT_METHOD_FLAGS & ~(MEMBER_BOUND_NATIVE | MEMBER_STUB_NATIVE))
            | (nativeForm == null ? 0 : nativeForm);
        d.putWord(m + Layout.MEMBER_FLAGS, flags);
        d.putWord(m + Layout.MEMBER_KEYS, (x.signatureKey << 16) | (x.nameKey & 0xffff));
        int code = codeOf(x);
        codePointer(m + Layout.MEMBER_VALUE, code, x.owner.name + "." + VM.nameTable(VM.METHOD_NAMES).getString(x.nameKey));
        boolean inImageCode = code >= ImageBuilder.CODE_BASE && code < codeEnd;
        int size = inImageCode ? x.maxLocals : 0;
        if (code == 0 && !x.isAbstract()) {
            out.methodsWithoutCode++;
        }
        boolean slotted = x.slot >= 0 && (x.flags & (MethodInfo.ACC_STATIC | MethodInfo.CONSTRUCTOR)) == 0;
        d.putWord(m + Layout.MEMBER_EXTRA, (size << 16) | (slotted ? x.slot & 0xffff : NO_SLOT));
    }

    /** One field entry. */
    private void fillField(int m, FieldInfo f) {
        d.putWord(m + Layout.MEMBER_FLAGS, f.flags & KEPT_FIELD_FLAGS);
        d.putWord(m + Layout.MEMBER_KEYS, (f.typeCode << 16) | (f.nameKey & 0xffff));
        boolean wide = f.typeCode == 7 || f.typeCode == 11;
        if ((f.flags & FieldInfo.CONSTANT_INLINE) != 0) {
            if (f.typeCode >= 4 && f.typeCode <= 11) {
                d.putWord(m + Layout.MEMBER_VALUE, wide ? f.valueLow : f.value);
                d.putWord(m + Layout.MEMBER_EXTRA, wide ? f.value : 0);
            } else {
                ref(m + Layout.MEMBER_VALUE, VM.objectAt(f.value));
            }
        } else if (f.isStatic()) {
            d.putStaticsRef(m + Layout.MEMBER_VALUE, staticsOffset(f.offset, f.owner.name));
        } else {
            d.putWord(m + Layout.MEMBER_VALUE, f.offset);
        }
    }

    /** A DispatchTable at V: reference offsets, display, size word, class, blocks, slots. */
    private void fillDispatchTable(ClassDescriptor c, int v) {
        DispatchTableLayout t = in.writer.tableOf(c);
        int[] halves = t.referenceHalfwords();
        for (int i = 0; i < halves.length; i++) {
            d.putHalf(v + Layout.DT_REF_FIELDS - 2 * i, halves[i]);
        }
        for (int depth = 1; depth <= Layout.DT_MAX_DISPLAY_DEPTH; depth++) {
            ref(v + Layout.DT_SIZE_WORD - 4 * depth, t.ancestors[depth - 1]);
        }
        d.putWord(v + Layout.DT_SIZE_WORD, t.sizeWord);
        ref(v + Layout.DT_CLASS, c);
        for (int i = 0; i < t.slots.length; i++) {
            slotPointer(v + Layout.DT_SLOTS + 4 * i, t.slots[i], c);
        }
        int link = v + Layout.DT_INTERFACES;
        int p = v + Layout.DT_SLOTS + 4 * t.slots.length;
        for (DispatchTableLayout.InterfaceBlock b = t.firstBlock; b != null; b = b.next) {
            d.putImageRef(link, p);
            ref(p + Layout.IB_INTERFACE, b.iface);
            for (int i = 0; i < b.methods.length; i++) {
                slotPointer(p + Layout.IB_METHODS + 4 * i, b.methods[i], c);
            }
            link = p + Layout.IB_NEXT;
            p += Layout.IB_METHODS + 4 * b.methods.length;
        }
    }

    /** A slot: the implementation's code, or the incompatible-class-change entry for none. */
    private void slotPointer(int at, MethodInfo m, ClassDescriptor c) {
        int code = m == null || m.isAbstract() ? DispatchTableLayout.codeAddress(m) : codeOf(m);
        codePointer(at, code, "slot of " + c.name);
    }

    /** A method's code in the image (a native's thunk or stub). */
    private int codeOf(MethodInfo m) {
        return m.code;
    }

    /** A String record: characters in the pool, interned, marked as part of the class image. */
    private void fillString(String s, int lock, int chars) {
        int r = placed.get(s);
        objectHeader(r, classNamed("java.lang.String"), lock);
        d.putImageRef(r + Layout.STRING_OFFSET, chars);
        d.putWord(r + Layout.STRING_LENGTH, s.length());
        d.putByte(r + Layout.STRING_INTERNED, 1);
        d.putByte(r + Layout.STRING_IN_IMAGE, 1);
    }

    /** Copies the code and resolves its fixups. */
    private void fillCode() {
        byte[] code = in.writer.codeBytes(codeEnd);
        d.putBytes(out.codeOffset, code, 0, code.length);
        for (ClassImageWriter.Fixup f : in.writer.fixups()) {
            int at = codeImageOffset(f.site);
            switch (f.kind) {
                case CODE:
                    codePointer(at, f.value, "code word at " + Integer.toHexString(f.site));
                    break;
                case STATIC:
                    if (isSymbolic(f.value)) {
                        d.putSymbolRef(at, symbolName(f.value));
                    } else {
                        d.putStaticsRef(at, staticsOffset(f.value, "code"));
                    }
                    break;
                case OBJECT:
                    ref(at, f.object);
                    break;
                case BRANCH:
                    branch(at, f.site, ImageBuilder.branchTarget(f.site, f.value), ImageBuilder.branchKind(f.value));
                    break;
                default:
                    symbol(at, f);
                    break;
            }
        }
    }

    /** A symbol fixup: a branch or a word whose target is the symbol's value. */
    private void symbol(int at, ClassImageWriter.Fixup f) {
        int value = in.writer.symbolValue(f.value);
        if (value == 0) {
            throw new IllegalStateException("symbol " + f.value + " used at " + Integer.toHexString(f.site)
                + " never got a value");
        }
        if ((f.flags & ImageBuilder.BRANCH_FIXUP) != 0) {
            branch(at, f.site, value, (f.flags >> 10) & 0x1f);
        } else if (value >= VM.HANDLE_BASE && value < VM.ENTRY_BASE && !isCode(value) && !isSymbolic(value)) {
            ref(at, VM.objectAt(value));
        } else {
            codePointer(at, value, "symbol " + f.value);
        }
    }

    /** A branch: kept relative inside the code, else a branch to a runtime symbol. */
    private void branch(int at, int site, int target, int kind) {
        if (isCode(target)) {
            d.putWord(at, ImageBuilder.encodeBranch(site, target, kind));
            return;
        }
        String s = symbolName(target);
        if (s == null) {
            throw new IllegalStateException("branch at " + Integer.toHexString(site) + " lands nowhere: "
                + Integer.toHexString(target));
        }
        d.putBranch(at, kind, s);
    }

    // ---- helpers ----

    /** An object header: dispatch table of the class, (hash << 8) | 3, lock word. */
    private void objectHeader(int r, ClassDescriptor cls, int lock) {
        Integer v = tableV.get(cls);
        if (v == null) {
            throw new IllegalStateException("no DispatchTable for " + cls.name);
        }
        d.putImageRef(r + Layout.OBJ_DISPATCH, v);
        d.putWord(r + Layout.OBJ_STATUS, (nextHash() << 8) | STATUS_IMAGE);
        d.putWord(r + Layout.OBJ_LOCK, lock == 0 ? SHARED_LOCK : (lock << 1) | 1);
    }

    /** An array record with its header and length. */
    private int arrayRecord(String kind, String name, int length, ClassDescriptor cls) {
        int r = d.allocateRecord(Layout.ARRAY_HEADER_SIZE + 4 * length, 8, kind, name);
        objectHeader(r, cls, 0);
        d.putWord(r + Layout.ARRAY_LENGTH, length);
        return r;
    }

    /** The next identity hash: 24 bits, never 0 (a maximal-length 24-bit shift register). */
    private int nextHash() {
        int lsb = hashState & 1;
        hashState >>>= 1;
        if (lsb != 0) {
            hashState ^= 0xD80000;
        }
        return hashState;
    }

    /** A reference word to a laid-out object (0 for null). */
    private void ref(int at, Object o) {
        if (o == null) {
            d.putWord(at, 0);
            return;
        }
        Integer r = placed.get(o);
        if (r == null) {
            throw new IllegalStateException("reference to an object outside the image: " + o);
        }
        d.putImageRef(at, r);
    }

    /** The record of an image String. */
    private int stringRecord(String s) {
        Integer r = placed.get(VM.findInternedString(s));
        if (r == null) {
            throw new IllegalStateException("String not in the image: " + s);
        }
        return r;
    }

    /** A code pointer: 0, code of the image (bit 0 kept), or a runtime symbol. */
    private void codePointer(int at, int value, String what) {
        if (value == 0) {
            d.putWord(at, 0);
        } else if (isCode(value & ~1)) {
            d.putImageRef(at, out.codeOffset + value - ImageBuilder.CODE_BASE);
        } else if (symbolName(value) != null) {
            d.putSymbolRef(at, symbolName(value));
        } else {
            throw new IllegalStateException(what + " lands nowhere: 0x" + Integer.toHexString(value));
        }
    }

    /** Whether an image address lies in the compiled code. */
    private boolean isCode(int a) {
        return a >= ImageBuilder.CODE_BASE && a < codeEnd;
    }

    /** Whether a value is a symbolic runtime entry or native function address. */
    private boolean isSymbolic(int v) {
        return symbolName(v) != null;
    }

    /** The symbol of a symbolic address, or null. */
    private String symbolName(int v) {
        String s = VM.entryName(v);
        return s != null ? s : in.nativeSymbols.get(v);
    }

    /** The offset in the image of an image code address. */
    private int codeImageOffset(int a) {
        if (a < ImageBuilder.CODE_BASE || a > codeEnd) {
            throw new IllegalStateException("not a code address: " + Integer.toHexString(a));
        }
        return out.codeOffset + a - ImageBuilder.CODE_BASE;
    }

    /** The offset in the statics area of a statics address of the compiler. */
    private int staticsOffset(int a, String what) {
        int area = a & 0xffc00000;
        int k = a & 0x3fffff;
        if (area == ImageBuilder.REFERENCE_STATICS && k < out.referenceStaticsSize) {
            return k;
        }
        if (area == ImageBuilder.PRIMITIVE_STATICS && k < out.primitiveStaticsSize) {
            return out.referenceStaticsSize + k;
        }
        if (area == ImageBuilder.ABSOLUTE_STATICS && k < descriptors.size()) {
            return absoluteBase + k;
        }
        throw new IllegalStateException("statics address of " + what + " lands nowhere: " + Integer.toHexString(a));
    }

    /** Number of member entries of a class. */
    private static int memberCount(ClassDescriptor c) {
        int n = 0;
        if (c.isArray() || c.isPrimitive()) {
            return 0;
        }
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            n++;
        }
        for (FieldInfo f = c.fields; f != null; f = f.next) {
            n++;
        }
        return n;
    }

    /** The virtual slot count of java.lang.Object (array classes dispatch its methods). */
    private int rootSlots() {
        return classNamed("java.lang.Object").slotCount();
    }

    /** An image class by name; the image cannot be built without it. */
    private static ClassDescriptor classNamed(String name) {
        ClassDescriptor c = VM.loadClass(name, false);
        if (c == null) {
            throw new IllegalStateException("the image needs the class " + name);
        }
        return c;
    }

    /** The static initialiser of a class, or null. */
    static MethodInfo staticInitializer(ClassDescriptor c) {
        for (MethodInfo m = c.isArray() || c.isPrimitive() ? null : c.methods; m != null; m = m.next) {
            if ((m.flags & MethodInfo.STATIC_INITIALIZER) != 0) {
                return m;
            }
        }
        return null;
    }

    /** The no-argument constructor of a class, or null. */
    static MethodInfo noArgConstructor(ClassDescriptor c) {
        int voidKey = com.zelk.compiler.ClassFileParser.VOID_SIGNATURE;
        for (MethodInfo m = c.isArray() || c.isPrimitive() ? null : c.methods; m != null; m = m.next) {
            if ((m.flags & MethodInfo.CONSTRUCTOR) != 0 && m.signatureKey == voidKey) {
                return m;
            }
        }
        return null;
    }

    /** A String for the map file. */
    static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < s.length() && i < 60; i++) {
            char c = s.charAt(i);
            b.append(c >= 0x20 && c < 0x7f && c != '"' && c != '\\' ? String.valueOf(c) : String.format("\\u%04x", (int) c));
        }
        return b.append(s.length() > 60 ? "...\"" : "\"").toString();
    }
}
