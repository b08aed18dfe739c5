/*
 * Checks a class image as it was written: every word that points into the image lands on a
 * record (or inside code, characters, name data or a DispatchTable), every statics address
 * lies in the statics area, every class, String, table and member entry has the form the
 * runtime reads, every name and signature key decodes, and every call in compiled code lies
 * in code covered by a stack-map table. Each fault is reported with where it is.
 */
package com.zelk.imagebuilder;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;

public final class ImageChecker {
    /** Kinds of records a pointer may land inside rather than on. */
    private static final Set<String> INTERIOR = Set.of("code", "chars", "namedata", "dispatch");
    private static final int INTERN_BUCKETS = ImageLayouter.INTERN_BUCKETS;

    private final ImageData d;
    private final int staticsSize;
    private final List<String> faults = new ArrayList<>();
    private final Map<Integer, ImageData.Record> starts = new HashMap<>();
    private final TreeMap<Integer, ImageData.Record> byOffset = new TreeMap<>();
    private final List<ImageData.Record> records;
    private final Set<Integer> classRecords = new HashSet<>();
    private final Set<Integer> stringRecords = new HashSet<>();
    private int header;
    private int stringDt;
    private int classDt;
    private int classCount;
    private final List<int[]> covered = new ArrayList<>();

    /** A checker over an image and the size of its statics area. */
    private ImageChecker(ImageData d, int staticsSize) {
        this.d = d;
        this.staticsSize = staticsSize;
        this.records = d.records();
        for (ImageData.Record r : records) {
            starts.put(r.offset, r);
            byOffset.put(r.offset, r);
        }
    }

    /** Checks an image; returns the faults found (empty when sound). */
    public static List<String> check(ImageData d, int staticsSize) {
        ImageChecker c = new ImageChecker(d, staticsSize);
        try {
            c.run();
        } catch (RuntimeException e) {
            c.faults.add("unreadable image: " + e);
        }
        return c.faults;
    }

    /** All checks in order. */
    private void run() {
        checkRelocations();
        ImageData.Record h = kindAt(16, "header");
        if (h == null) {
            return;
        }
        header = 16;
        int classTable = imageRef(header + Layout.HDR_CLASS_TABLE, "class table");
        if (classTable < 0) {
            return;
        }
        classCount = d.word(classTable + Layout.ARRAY_LENGTH);
        for (int k = 0; k < classCount; k++) {
            int c = imageRef(classTable + Layout.ARRAY_DATA + 4 * k, "class table element " + k);
            if (c >= 0) {
                classRecords.add(c);
            }
        }
        for (ImageData.Record r : records) {
            if (r.kind.equals("class")) {
                classRecords.add(r.offset);
            } else if (r.kind.equals("String")) {
                stringRecords.add(r.offset);
            }
        }
        findKnownTables(classTable);
        checkStackMaps();
        checkCodePieces();
        for (int k = 0; k < classCount; k++) {
            int c = imageRef(classTable + Layout.ARRAY_DATA + 4 * k, "class table element " + k);
            if (c >= 0) {
                checkClass(c, 16 + k);
            }
        }
        for (int c : classRecords) {
            int n = d.word(c + Layout.CLASS_NUMBER);
            if (n >= 4 && n <= 11) {
                checkClass(c, n);
            }
        }
        checkInitializers(classTable);
        checkArrays();
        checkStrings();
        checkProperties();
    }

    // ---- pointers ----

    /** Every relocated word lands somewhere. */
    private void checkRelocations() {
        int end = d.size();
        for (Map.Entry<Integer, ImageData.Reloc> e : d.relocs().entrySet()) {
            ImageData.Reloc r = e.getValue();
            int at = e.getKey();
            switch (r.target) {
                case IMAGE:
                    if (r.addend != 0 && r.addend != end && !landsOnRecord(r.addend)) {
                        fault(at, "pointer lands nowhere: image offset 0x" + Integer.toHexString(r.addend));
                    }
                    break;
                case STATICS:
                    if (r.addend < 0 || r.addend > staticsSize) {
                        fault(at, "statics address outside the statics area: 0x" + Integer.toHexString(r.addend));
                    }
                    break;
                default:
                    if (r.symbol == null || !r.symbol.matches("[A-Za-z_][A-Za-z0-9_]*")) {
                        fault(at, "bad runtime symbol " + r.symbol);
                    }
                    break;
            }
        }
    }

    /** A record starts there, or it lies inside code, characters, name data or a DispatchTable. */
    private boolean landsOnRecord(int target) {
        if (starts.containsKey(target)) {
            return true;
        }
        ImageData.Record r = recordHolding(target);
        return r != null && INTERIOR.contains(r.kind);
    }

    /** The target offset of an image pointer at a word, -1 (with a fault) when it is none; 0 for null. */
    private int imageRef(int at, String what) {
        ImageData.Reloc r = d.reloc(at);
        if (r == null) {
            if (d.word(at) != 0) {
                fault(at, what + ": not a pointer");
            }
            return 0;
        }
        if (r.target != ImageData.Target.IMAGE) {
            fault(at, what + ": not an image pointer");
            return -1;
        }
        return r.addend;
    }

    /** The record of a kind starting at an offset, or null with a fault. */
    private ImageData.Record kindAt(int offset, String kind) {
        ImageData.Record r = starts.get(offset);
        if (r == null || !r.kind.equals(kind)) {
            fault(offset, "expected a " + kind + " record");
            return null;
        }
        return r;
    }

    // ---- classes ----

    /** The DispatchTables of java.lang.Class and java.lang.String, found through the class table. */
    private void findKnownTables(int classTable) {
        for (int c : classRecords) {
            String name = stringText(imageRef(c + Layout.CLASS_NAME, "class name"));
            int v = imageRef(c + Layout.CLASS_DISPATCH, "dispatch table");
            if ("java.lang.Class".equals(name)) {
                classDt = v;
            } else if ("java.lang.String".equals(name)) {
                stringDt = v;
            }
        }
        if (classDt <= 0 || stringDt <= 0) {
            fault(classTable, "java.lang.Class or java.lang.String has no DispatchTable");
        }
    }

    /** One class descriptor. */
    private void checkClass(int c, int number) {
        String where = "class #" + number;
        if (!starts.containsKey(c) || !starts.get(c).kind.equals("class")) {
            fault(c, where + ": not a class record");
            return;
        }
        checkHeader(c, classDt, true, where);
        int flags = d.word(c + Layout.CLASS_FLAGS);
        if ((flags & ImageLayouter.DEFINITION_STATES) != ImageLayouter.DEFINITION_STATES || (flags & 0x00800000) != 0) {
            fault(c, where + ": definition state flags 0x" + Integer.toHexString(flags));
        }
        int name = imageRef(c + Layout.CLASS_NAME, where + " name");
        if (name > 0 && !stringRecords.contains(name)) {
            fault(c, where + ": name is not a String");
        }
        where = "class " + stringText(name);
        if ((d.word(c + Layout.CLASS_NUMBER) & 0xffff) != number) {
            fault(c, where + ": class number " + d.word(c + Layout.CLASS_NUMBER) + " in slot " + number);
        }
        int sup = imageRef(c + Layout.CLASS_SUPER, where + " superclass");
        if (sup > 0 && !classRecords.contains(sup)) {
            fault(c, where + ": superclass is not a class");
        }
        int itf = imageRef(c + Layout.CLASS_INTERFACES, where + " interfaces");
        if (itf > 0) {
            int n = d.word(itf + Layout.ARRAY_LENGTH);
            for (int i = 0; i < n; i++) {
                int x = imageRef(itf + Layout.ARRAY_DATA + 4 * i, where + " interface " + i);
                if (!classRecords.contains(x)) {
                    fault(itf, where + ": interface " + i + " is not a class");
                }
            }
        }
        int v = imageRef(c + Layout.CLASS_DISPATCH, where + " dispatch table");
        if (v > 0) {
            checkDispatchTable(c, v, where);
        }
        codePointer(c + Layout.CLASS_CONSTRUCTOR, where + " constructor");
        codePointer(c + Layout.CLASS_CLINIT, where + " static initialiser");
        ImageData.Reloc init = d.reloc(c + Layout.CLASS_INIT_STATE);
        if (init == null || init.target != ImageData.Target.STATICS) {
            fault(c, where + ": no initialisation state byte");
        }
        checkMembers(c, where);
        checkFinalizationLink(c, v, where);
    }

    /**
     * A finalizable class: the link word the runtime finds (the last word of the topmost
     * finalizable ancestor's instance) lies inside the instance, under no instance field of the
     * class or its ancestors and outside the reference-offset list; an instantiable one has
     * finalize in the block of the finalization interface.
     */
    private void checkFinalizationLink(int c, int v, String where) {
        int flags = d.word(c + Layout.CLASS_FLAGS);
        if ((flags & com.zelk.vm.ClassDescriptor.FINALIZABLE) == 0 || (flags & com.zelk.vm.ClassDescriptor.ACC_INTERFACE) != 0) {
            return;
        }
        int top = c;
        for (int guard = 0; guard < 1000; guard++) {
            int s = imageRef(top + Layout.CLASS_SUPER, where + " superclass");
            if (s <= 0 || !classRecords.contains(s) || (d.word(s + Layout.CLASS_FLAGS) & com.zelk.vm.ClassDescriptor.FINALIZABLE) == 0) {
                break;
            }
            top = s;
        }
        int link = d.word(top + Layout.CLASS_INSTANCE_SIZE) - 4;
        if (link < Layout.OBJ_FIELDS || link + 4 > d.word(c + Layout.CLASS_INSTANCE_SIZE) || (link & 3) != 0) {
            fault(c, where + ": finalization link word at " + link + " outside the instance");
            return;
        }
        for (int k = c, guard = 0; k > 0 && classRecords.contains(k) && guard < 1000; guard++) {
            int counts = d.word(k + Layout.CLASS_MEMBER_COUNTS);
            int m = k + Layout.CLASS_MEMBERS + Layout.MEMBER_SIZE * (counts & 0xffff);
            for (int i = 0; i < counts >>> 16; i++, m += Layout.MEMBER_SIZE) {
                int type = (short) (d.word(m + Layout.MEMBER_KEYS) >>> 16);
                int offset = d.word(m + Layout.MEMBER_VALUE);
                boolean isStatic = (d.word(m + Layout.MEMBER_FLAGS) & 0x0008) != 0;
                if (!isStatic && offset < link + 4 && offset + fieldSize(type) > link) {
                    fault(m, where + ": finalization link word at " + link + " under a field");
                }
            }
            k = imageRef(k + Layout.CLASS_SUPER, where + " superclass");
        }
        if (v <= 0) {
            return;
        }
        for (int n = 0; n < 4096; n++) {
            int h = d.half(v + Layout.DT_REF_FIELDS - 2 * n);
            if (h <= 0) {
                break;
            }
            if (h == link) {
                fault(v, where + ": finalization link word in the reference-offset list");
            }
        }
        int block = imageRef(v + Layout.DT_INTERFACES, where + " interface block");
        for (int guard = 0; block > 0 && guard < 1000; guard++) {
            int itf = imageRef(block + Layout.IB_INTERFACE, where + " block interface");
            if (com.zelk.compiler.ClassLayout.FINALIZATION_INTERFACE.equals(stringText(imageRef(itf + Layout.CLASS_NAME, "name")))) {
                ImageData.Reloc r = d.reloc(block + Layout.IB_METHODS);
                if (r == null || (r.target == ImageData.Target.SYMBOL && "throwIncompatibleClassChange".equals(r.symbol))) {
                    fault(block, where + ": no finalize in the finalization interface block");
                }
                return;
            }
            block = imageRef(block + Layout.IB_NEXT, where + " next block");
        }
        fault(v, where + ": finalizable without the finalization interface block");
    }

    /** The object header of an image object: its class's table, status and lock word. */
    private void checkHeader(int o, int dt, boolean ownsLock, String where) {
        if (dt > 0 && imageRef(o + Layout.OBJ_DISPATCH, where + " header") != dt) {
            fault(o, where + ": header names the wrong DispatchTable");
        }
        int status = d.word(o + Layout.OBJ_STATUS);
        if ((status & 3) != 3 || (status >>> 8) == 0) {
            fault(o, where + ": status word 0x" + Integer.toHexString(status) + " (image bits, identity hash)");
        }
        int lock = d.word(o + Layout.OBJ_LOCK);
        if ((lock & 1) == 0 || (ownsLock && lock == 1)) {
            fault(o, where + ": lock word 0x" + Integer.toHexString(lock));
        }
    }

    /** A DispatchTable: the class, reference-offset list, display, slots and interface blocks. */
    private void checkDispatchTable(int c, int v, String where) {
        if (imageRef(v + Layout.DT_CLASS, where + " table class") != c) {
            fault(v, where + ": DispatchTable does not name its class");
        }
        int size = d.word(v + Layout.DT_SIZE_WORD);
        int n = 0;
        while (true) {
            int h = d.half(v + Layout.DT_REF_FIELDS - 2 * n);
            if (h <= 0) {
                if (h != -2 * n) {
                    fault(v, where + ": reference-offset list ends with " + h + " after " + n);
                }
                break;
            }
            if (size >= 0 && h + 4 > size) {
                fault(v, where + ": reference offset " + h + " beyond the instance");
            }
            if (++n > 4096) {
                fault(v, where + ": reference-offset list does not end");
                break;
            }
        }
        for (int depth = 1; depth <= Layout.DT_MAX_DISPLAY_DEPTH; depth++) {
            int a = imageRef(v + Layout.DT_SIZE_WORD - 4 * depth, where + " ancestor");
            if (a > 0 && !classRecords.contains(a)) {
                fault(v, where + ": ancestor " + depth + " is not a class");
            }
        }
        int slots = d.word(c + Layout.CLASS_SLOTS_DEPTH) >>> 16;
        for (int i = 0; i < slots; i++) {
            codePointer(v + Layout.DT_SLOTS + 4 * i, where + " slot " + i);
        }
        int block = imageRef(v + Layout.DT_INTERFACES, where + " interface block");
        for (int guard = 0; block > 0 && guard < 1000; guard++) {
            int itf = imageRef(block + Layout.IB_INTERFACE, where + " block interface");
            if (!classRecords.contains(itf)) {
                fault(block, where + ": interface block without an interface");
                return;
            }
            int count = d.word(itf + Layout.CLASS_SLOTS_DEPTH) >>> 16;
            for (int i = 0; i < count; i++) {
                codePointer(block + Layout.IB_METHODS + 4 * i, where + " interface method " + i);
            }
            block = imageRef(block + Layout.IB_NEXT, where + " next block");
        }
    }

    /** The member table: keys decode, statics lie in the statics area, code is code. */
    private void checkMembers(int c, String where) {
        int counts = d.word(c + Layout.CLASS_MEMBER_COUNTS);
        int methods = counts & 0xffff;
        int fields = counts >>> 16;
        int size = d.word(c + Layout.CLASS_INSTANCE_SIZE);
        int m = c + Layout.CLASS_MEMBERS;
        for (int i = 0; i < methods + fields; i++, m += Layout.MEMBER_SIZE) {
            int flags = d.word(m + Layout.MEMBER_FLAGS);
            int keys = d.word(m + Layout.MEMBER_KEYS);
            boolean method = i < methods;
            int nameKey = keys & 0xffff;
            String name = nameOf(method ? Layout.Extra.HDR_METHOD_NAMES : Layout.Extra.HDR_FIELD_NAMES, nameKey);
            if (name == null) {
                fault(m, where + ": member " + i + " name key 0x" + Integer.toHexString(nameKey) + " does not decode");
                continue;
            }
            String member = where + "." + name;
            if (method) {
                if (!signatureDecodes(keys >>> 16)) {
                    fault(m, member + ": signature key 0x" + Integer.toHexString(keys >>> 16) + " does not decode");
                }
                int code = codePointer(m + Layout.MEMBER_VALUE, member);
                int codeSize = d.word(m + Layout.MEMBER_EXTRA) >>> 16;
                if (code > 0 && codeSize > 0) {
                    checkCalls(code, codeSize, member);
                }
            } else {
                int type = (short) (keys >>> 16);
                if (!isType(type)) {
                    fault(m, member + ": field type " + type + " names no class");
                }
                boolean isStatic = (flags & 0x0008) != 0;
                boolean constant = (flags & 0x01000000) != 0;
                ImageData.Reloc r = d.reloc(m + Layout.MEMBER_VALUE);
                if (isStatic && !constant && (r == null || r.target != ImageData.Target.STATICS)) {
                    fault(m, member + ": static field without a statics address");
                } else if (!isStatic && (r != null || d.word(m + Layout.MEMBER_VALUE) + fieldSize(type) > size
                        || d.word(m + Layout.MEMBER_VALUE) < Layout.OBJ_FIELDS)) {
                    fault(m, member + ": instance offset outside the instance");
                }
            }
        }
    }

    /** Bytes an instance field of the given type code takes: primitive codes 4-11 carry log2 of
     *  their size in the low two bits; references take a word. */
    static int fieldSize(int type) {
        return type >= 4 && type <= 11 ? 1 << (type & 3) : 4;
    }

    /** A code pointer: 0, a runtime symbol, or inside the compiled code; returns the code offset or 0. */
    private int codePointer(int at, String what) {
        ImageData.Reloc r = d.reloc(at);
        if (r == null) {
            if (d.word(at) != 0) {
                fault(at, what + ": code address that is no pointer");
            }
            return 0;
        }
        if (r.target == ImageData.Target.SYMBOL) {
            return 0;
        }
        ImageData.Record rec = r.target == ImageData.Target.IMAGE ? recordHolding(r.addend & ~1) : null;
        if (rec == null || !rec.kind.equals("code")) {
            fault(at, what + ": code address outside the code");
            return 0;
        }
        return r.addend & ~1;
    }

    /** The record whose bytes hold an offset, or null. */
    private ImageData.Record recordHolding(int offset) {
        Map.Entry<Integer, ImageData.Record> e = byOffset.floorEntry(offset);
        return e != null && offset < e.getValue().offset + e.getValue().size ? e.getValue() : null;
    }

    /** Every call instruction of a method lies in code covered by a stack-map table. */
    private void checkCalls(int code, int size, String where) {
        for (int at = code; at + 4 <= code + size; at += 4) {
            ImageData.Reloc r = d.reloc(at);
            int w = d.word(at);
            boolean call = r != null ? r.target == ImageData.Target.BRANCH && (r.branchKind & 1) != 0
                : (w >>> 28) != 0xf && ((w >>> 24) & 0xf) == 0xb || (w & 0x0ffffff0) == 0x012fff30;
            if (call && !isCovered(at + 4)) {
                fault(at, where + ": call not covered by a stack map");
            }
        }
    }

    /** Whether a return address lies in the range of a stack-map table. */
    private boolean isCovered(int ra) {
        for (int[] c : covered) {
            if (ra >= c[0] && ra <= c[1]) {
                return true;
            }
        }
        return false;
    }

    /**
     * The list of methods' later code pieces: each within the code, nonempty, and naming a
     * method its class record has.
     */
    private void checkCodePieces() {
        int at = imageRef(header + Layout.HDR_CODE_PIECES, "code pieces");
        if (at <= 0) {
            fault(header + Layout.HDR_CODE_PIECES, "no list of code pieces");
            return;
        }
        int n = d.word(at);
        for (int i = 0; i < n; i++) {
            int e = at + 4 + 16 * i;
            int start = imageRef(e, "code piece start");
            int end = imageRef(e + 4, "code piece end");
            ImageData.Record code = recordHolding(start);
            if (code == null || !code.kind.equals("code") || end <= start || end > code.offset + code.size) {
                fault(e, "code piece outside the code");
            }
            int c = imageRef(e + 8, "code piece class");
            if (c <= 0 || !classRecords.contains(c)
                    || d.word(e + 12) < 0 || d.word(e + 12) >= (d.word(c + Layout.CLASS_MEMBER_COUNTS) & 0xffff)) {
                fault(e + 8, "code piece of no method");
            }
        }
    }

    /** The stack-map root and its tables. */
    private void checkStackMaps() {
        int root = imageRef(header + Layout.HDR_STACK_MAP_ROOT, "stack-map root");
        if (root <= 0) {
            return;
        }
        int n = d.word(root);
        for (int i = 0; i < n; i++) {
            int t = imageRef(root + 4 + 4 * i, "stack-map chain " + i);
            for (int guard = 0; t > 0 && guard < 100000; guard++) {
                int start = imageRef(t + Layout.SMT_CODE_START, "stack-map code start");
                int size = d.word(t + Layout.SMT_CODE_SIZE);
                int count = d.word(t + Layout.SMT_ENTRY_COUNT);
                ImageData.Record code = recordHolding(start);
                if (code == null || !code.kind.equals("code") || start + size > code.offset + code.size) {
                    fault(t, "stack-map table covers code outside the code");
                } else {
                    covered.add(new int[] {start, start + size});
                }
                int last = -1;
                for (int e = 0; e < count; e++) {
                    int off = (d.word(t + Layout.SMT_ENTRIES + 4 * e) & 0xfffff) * 4;
                    if (off < last || off > size) {
                        fault(t, "stack-map entry " + e + " out of order or outside the table");
                    }
                    last = off;
                }
                int next = d.word(t + Layout.SMT_NEXT_OFFSET);
                t = next == 0 ? 0 : t + next;
            }
        }
    }

    /** The static-initialiser list behind the class table. */
    private void checkInitializers(int classTable) {
        int p = classTable + Layout.ARRAY_DATA + 4 * classCount;
        for (int guard = 0; guard <= classCount; guard++, p += 4) {
            if (d.reloc(p) == null && d.word(p) == 0) {
                return;
            }
            if (codePointer(p, "static initialiser " + guard) == 0 && d.reloc(p) == null) {
                return;
            }
        }
        fault(p, "static-initialiser list does not end");
    }

    /** Array records: a header naming an array class's DispatchTable, a hash, the shared lock slot. */
    private void checkArrays() {
        for (ImageData.Record r : records) {
            if (!r.kind.endsWith("[]")) {
                continue;
            }
            String where = r.kind + " " + r.name;
            int v = imageRef(r.offset + Layout.OBJ_DISPATCH, where + " header");
            int cls = v > 0 ? imageRef(v + Layout.DT_CLASS, where + " class") : -1;
            if (cls <= 0 || !classRecords.contains(cls) || (d.word(cls + Layout.CLASS_FLAGS) & 0x02000000) == 0) {
                fault(r.offset, where + ": header names no array class");
            }
            checkHeader(r.offset, v, false, where);
            int n = d.word(r.offset + Layout.ARRAY_LENGTH);
            if (n < 0 || Layout.ARRAY_HEADER_SIZE + 4L * n > r.size) {
                fault(r.offset, where + ": length " + n + " beyond the record");
            }
        }
    }

    // ---- Strings, intern table, properties ----

    /** Every String is well formed and in its intern bucket, and the buckets hold only Strings. */
    private void checkStrings() {
        int table = imageRef(header + Layout.HDR_INTERN_TABLE, "intern table");
        if (table <= 0 || d.word(table + Layout.ARRAY_LENGTH) != INTERN_BUCKETS) {
            fault(header, "intern table missing or not of " + INTERN_BUCKETS + " buckets");
            return;
        }
        Set<Integer> seen = new HashSet<>();
        for (int b = 0; b < INTERN_BUCKETS; b++) {
            int s = imageRef(table + Layout.ARRAY_DATA + 4 * b, "intern bucket");
            for (int guard = 0; s > 0 && guard < 100000; guard++) {
                if (!stringRecords.contains(s)) {
                    fault(s, "intern bucket " + b + " holds a non-String");
                    break;
                }
                String text = stringText(s);
                if (text != null && (text.hashCode() & (INTERN_BUCKETS - 1)) != b) {
                    fault(s, "String " + ImageLayouter.quote(text) + " in intern bucket " + b);
                }
                seen.add(s);
                s = imageRef(s + Layout.STRING_NEXT, "intern chain");
            }
        }
        for (int s : stringRecords) {
            checkHeader(s, stringDt, true, "String");
            if (d.byteAt(s + Layout.STRING_INTERNED) != 1 || d.byteAt(s + Layout.STRING_IN_IMAGE) != 1) {
                fault(s, "String flags are not interned and in image");
            }
            if (!seen.contains(s)) {
                fault(s, "String " + ImageLayouter.quote(String.valueOf(stringText(s))) + " is not in the intern table");
            }
        }
    }

    /** The built-in property table: 16 buckets of key, value pairs in their hash buckets. */
    private void checkProperties() {
        int t = imageRef(header + Layout.HDR_PROPERTY_TABLE, "property table");
        if (t <= 0) {
            return;
        }
        int n = d.word(t + Layout.ARRAY_LENGTH);
        for (int b = 0; b < n; b++) {
            int bucket = imageRef(t + Layout.ARRAY_DATA + 4 * b, "property bucket");
            if (bucket <= 0) {
                continue;
            }
            int len = d.word(bucket + Layout.ARRAY_LENGTH);
            if ((len & 1) != 0) {
                fault(bucket, "property bucket of odd length");
            }
            for (int i = 0; i < len; i++) {
                int s = imageRef(bucket + Layout.ARRAY_DATA + 4 * i, "property");
                if (!stringRecords.contains(s)) {
                    fault(bucket, "property " + i + " is not a String");
                } else if ((i & 1) == 0 && (stringText(s).hashCode() & (n - 1)) != b) {
                    fault(bucket, "property key in the wrong bucket");
                }
            }
        }
    }

    /** The text of a String record, or null. */
    private String stringText(int s) {
        if (s <= 0 || !stringRecords.contains(s)) {
            return null;
        }
        int chars = imageRef(s + Layout.STRING_OFFSET, "String characters");
        int len = d.word(s + Layout.STRING_LENGTH);
        ImageData.Record pool = recordHolding(chars);
        if (len < 0 || (len > 0 && (pool == null || !pool.kind.equals("chars") || chars + 2 * len > pool.offset + pool.size))) {
            fault(s, "String characters outside the character pool");
            return null;
        }
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < len; i++) {
            b.append((char) (d.half(chars + 2 * i) & 0xffff));
        }
        return b.toString();
    }

    // ---- keys ----

    /** The name of a key in the name table whose address the header word at offset holds, or null. */
    private String nameOf(int headerWord, int key) {
        byte[] b = nameBytes(headerWord, key);
        return b == null ? null : com.zelk.vm.NameTable.fromUtf8(b);
    }

    /** The bytes of an image name key, or null when it does not decode. */
    private byte[] nameBytes(int headerWord, int key) {
        int table = imageRef(header + headerWord, "name table");
        if (table <= 0 || (key & 0x8000) != 0) {
            return null;
        }
        int shift = d.word(table);
        int k = key & ((1 << shift) - 1);
        int bucket = key >>> shift;
        int run = k == 0 ? 0 : imageRef(table + 4 + 4 * bucket, "name bucket");
        if (run <= 0) {
            return null;
        }
        int p = run;
        for (int i = 1; ; i++) {
            if (d.byteAt(p) == 0) {
                return null;
            }
            int len = 0;
            int g;
            do {
                g = d.byteAt(p++);
                len = (len << 7) | (g & 0x7f);
            } while ((g & 0x80) == 0);
            if (i == k) {
                byte[] out = new byte[len];
                for (int j = 0; j < len; j++) {
                    out[j] = (byte) d.byteAt(p + j);
                }
                return out;
            }
            p += len;
        }
    }

    /** Whether a signature key decodes to a code string ending in void or a return type. */
    private boolean signatureDecodes(int key) {
        int[] codes;
        if ((key & 0xf000) == 0xf000) {
            codes = new int[] {key & 0xf, (key >> 4) & 0xf, (key >> 8) & 0xf, 14};
        } else {
            byte[] b = nameBytes(Layout.Extra.HDR_SIGNATURES, key);
            if (b == null) {
                return false;
            }
            codes = new int[2 * b.length];
            for (int i = 0; i < b.length; i++) {
                codes[2 * i] = b[i] & 0xf;
                codes[2 * i + 1] = (b[i] >> 4) & 0xf;
            }
        }
        int types = 0;
        for (int i = 0; i < codes.length; ) {
            int c = codes[i++];
            if (c == 13) {
                return true;
            }
            if (c == 14) {
                return types > 0;
            }
            if (c == 15) {
                int n;
                if (i < codes.length && codes[i] == 15) {
                    if (i + 5 > codes.length) {
                        return false;
                    }
                    n = (short) (codes[i + 1] << 12 | codes[i + 2] << 8 | codes[i + 3] << 4 | codes[i + 4]);
                    i += 5;
                } else {
                    if (i + 3 > codes.length) {
                        return false;
                    }
                    n = codes[i] << 8 | codes[i + 1] << 4 | codes[i + 2];
                    i += 3;
                }
                if (!isType(n)) {
                    return false;
                }
            }
            types++;
        }
        return false;
    }

    /** Whether a class number names a primitive type or a class of the class table. */
    private boolean isType(int n) {
        return (n >= 4 && n <= 11) || (n >= 16 && n < 16 + classCount);
    }

    /** Records a fault. */
    private void fault(int at, String what) {
        if (faults.size() < 200) {
            faults.add(String.format("image offset 0x%06x: %s", at, what));
        }
    }
}
