/*
 * The image builder: reads the preverified class library, numbers its classes, defines,
 * prepares, verifies and compiles them all through the compiler, binds the natives, marks
 * the listed API, lays out the class image and writes classimage.S, the C++ header and the
 * map file. It then reads its own output back and fails on any fault the checker finds.
 *
 *   Main --jar classes.jar [--jar more.jar] --natives natives.tbl [--natives more.tbl] --api api.rules
 *        --properties properties.txt [--fields fields.tbl] --out dir
 */
package com.zelk.imagebuilder;

import com.zelk.compiler.ArmCodeGenerator;
import com.zelk.compiler.BytecodeCompiler;
import com.zelk.compiler.ClassFileParser;
import com.zelk.compiler.ClassLayout;
import com.zelk.compiler.CodeWriter;
import com.zelk.compiler.SignatureUtil;
import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.NameTable;
import com.zelk.vm.VM;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.IdentityHashMap;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.zip.CRC32;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

public final class Main {
    /** Array classes every image holds: the runtime's tables and its allocation entries use them. */
    static final String[] REQUIRED_ARRAYS = {
        "[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J",
        "[Ljava.lang.Object;", "[Ljava.lang.String;", "[Ljava.lang.Class;", "[[Ljava.lang.String;"};
    /** Classes whose DispatchTable every image needs, even when they are never instantiated. */
    static final String[] NEED_TABLES = {"java.lang.Class", "java.lang.String"};
    /** First symbolic address of native functions (below the runtime entries of the VM facade). */
    static final int NATIVE_BASE = 0x7e000000;

    /** Where the builder reads and writes. */
    public static final class Options {
        /** The jars whose classes make the image, in order (later classes of the same name win). */
        public final List<Path> jars = new ArrayList<>();
        /** The tables of native functions (the library's, then those of test classes). */
        public final List<Path> natives = new ArrayList<>();
        public Path api;
        public Path properties;
        /** The table of instance fields that natives read in place (optional). */
        public Path fields;
        public Path out;
        /** The most bytes the image may take (0: no limit). */
        public int maxBytes;
    }

    /** Everything a build produced. */
    public static final class Build {
        public ImageLayouter.Result result;
        public List<String[]> properties;
        public int buildKey;
        public String assembly;
        public String header;
        public String map;
        public String unbound;
        /** The rows of the native field table: identifier, offset, kind letter. */
        public final List<String[]> nativeFields = new ArrayList<>();
        /** For each direct native's thunk symbol, the argument words its callers pass on the stack. */
        public final Map<String, Integer> thunkStackWords = new HashMap<>();
        /** For each stub native's stub symbol, its argument words and reference mask. */
        public final Map<String, int[]> stubData = new HashMap<>();
        public final List<String> errors = new ArrayList<>();
    }

    /** Static operations only. */
    private Main() {
    }

    /** Command line entry: exit status 1 on any error. */
    public static void main(String[] args) throws IOException {
        Options o = parse(args);
        Map<String, byte[]> classes = new LinkedHashMap<>();
        for (Path jar : o.jars) {
            classes.putAll(readClasses(jar));
        }
        Build b = build(classes, NativeTable.read(o.natives), ApiRules.read(o.api),
            readProperties(o.properties), o.fields == null ? new ArrayList<String[]>() : readFieldTable(o.fields));
        if (b.errors.isEmpty() && o.maxBytes > 0 && b.result.data.size() > o.maxBytes) {
            // The image is linked into every executable and loaded by every run: padding or
            // code that grows past the budget shows here rather than as a larger process.
            b.errors.add("the image takes " + b.result.data.size() + " bytes, more than its limit of "
                + o.maxBytes);
        }
        if (b.errors.isEmpty()) {
            write(b, o.out);
            AsmReader.Image back = AsmReader.read(o.out.resolve("classimage.S"), o.out.resolve("classimage.map"));
            b.errors.addAll(ImageChecker.check(back.data, back.staticsSize));
        }
        if (!b.errors.isEmpty()) {
            for (String e : b.errors) {
                System.err.println("imagebuilder: " + e);
            }
            // A faulty image must not stay behind to be linked by a later build.
            for (String f : OUTPUTS) {
                Files.deleteIfExists(o.out.resolve(f));
            }
            System.exit(1);
        }
        ImageLayouter.Result r = b.result;
        System.out.println("Class image: " + r.data.size() + " bytes, " + r.classCount + " classes ("
            + r.descriptorCount + " descriptors), " + r.stringCount + " Strings, " + r.lockCount + " lock slots, "
            + r.staticsSize + " bytes of statics, " + r.codeSize + " bytes of code, " + r.initializerCount
            + " static initialisers, " + r.methodsWithoutCode + " methods without code");
    }

    /** Reads the command line. */
    static Options parse(String[] args) {
        Options o = new Options();
        for (int i = 0; i + 1 < args.length; i += 2) {
            Path p = Paths.get(args[i + 1]);
            switch (args[i]) {
                case "--jar": o.jars.add(p); break;
                case "--natives": o.natives.add(p); break;
                case "--api": o.api = p; break;
                case "--properties": o.properties = p; break;
                case "--fields": o.fields = p; break;
                case "--out": o.out = p; break;
                case "--max-bytes": o.maxBytes = Integer.parseInt(args[i + 1]); break;
                default: throw new IllegalArgumentException("unknown option " + args[i]);
            }
        }
        if (o.jars.isEmpty() || o.natives.isEmpty() || o.api == null || o.properties == null || o.out == null) {
            throw new IllegalArgumentException("usage: --jar J [--jar J2 ...] --natives N [--natives N2 ...] --api A --properties P --out DIR [--max-bytes B]");
        }
        return o;
    }

    /** The files the builder writes into its output folder. */
    static final String[] OUTPUTS = {
        "classimage.S", "classimage_layout.h", "classimage.map", "classimage_unbound.S", "classimage_layout.inc"};

    /** Writes the output files (in the order of OUTPUTS). */
    static void write(Build b, Path out) throws IOException {
        String[] texts = {b.assembly, b.header, b.map, b.unbound, HeaderWriter.assemblyInclude()};
        for (int i = 0; i < OUTPUTS.length; i++) {
            AsmWriter.write(out.resolve(OUTPUTS[i]), texts[i]);
        }
    }

    /** The class files of a jar by dotted name. */
    public static Map<String, byte[]> readClasses(Path jar) throws IOException {
        Map<String, byte[]> out = new LinkedHashMap<>();
        try (ZipFile z = new ZipFile(jar.toFile())) {
            for (ZipEntry e : java.util.Collections.list(z.entries())) {
                String n = e.getName();
                if (n.endsWith(".class")) {
                    try (InputStream in = z.getInputStream(e)) {
                        out.put(n.substring(0, n.length() - 6).replace('/', '.'), in.readAllBytes());
                    }
                }
            }
        }
        return out;
    }

    /** key=value lines; '#' opens a comment line. */
    public static List<String[]> readProperties(Path file) throws IOException {
        List<String[]> out = new ArrayList<>();
        List<String> lines = Files.readAllLines(file, StandardCharsets.UTF_8);
        for (int i = 0; i < lines.size(); i++) {
            String s = lines.get(i).trim();
            if (s.isEmpty() || s.startsWith("#")) {
                continue;
            }
            int eq = s.indexOf('=');
            if (eq <= 0) {
                throw new IllegalArgumentException(file + ":" + (i + 1) + ": expected key=value");
            }
            out.add(new String[] {s.substring(0, eq), s.substring(eq + 1)});
        }
        return out;
    }

    /** Builds the image of a set of classes in memory (no files) with the compiler's own code generator. */
    public static Build build(Map<String, byte[]> classes, NativeTable natives, ApiRules api, List<String[]> props)
            throws IOException {
        return build(classes, natives, api, props, new ArrayList<String[]>());
    }

    /** As build, with the table of instance fields that natives read (class, field pairs). */
    public static Build build(Map<String, byte[]> classes, NativeTable natives, ApiRules api, List<String[]> props,
                              List<String[]> fieldTable) throws IOException {
        Build b = build(classes, natives, api, props, loadBackEnd());
        if (b.errors.isEmpty()) {
            nativeFields(fieldTable, b);
            if (b.errors.isEmpty()) {
                b.header = HeaderWriter.header(b.result, props, b.buildKey, b.nativeFields);
            }
        }
        return b;
    }

    /** "class field" lines; '#' opens a comment line. */
    public static List<String[]> readFieldTable(Path file) throws IOException {
        List<String[]> out = new ArrayList<>();
        List<String> lines = Files.readAllLines(file, StandardCharsets.UTF_8);
        for (int i = 0; i < lines.size(); i++) {
            String s = lines.get(i).trim();
            if (s.isEmpty() || s.startsWith("#")) {
                continue;
            }
            String[] w = s.split("\\s+");
            if (w.length != 2) {
                throw new IllegalArgumentException(file + ":" + (i + 1) + ": expected 'class field'");
            }
            out.add(w);
        }
        return out;
    }

    /**
     * The offsets of the listed instance fields, as laid out for the image: one row each with
     * the identifier SimpleClass_field, the offset and the kind letter of its type. A field
     * that is missing, static, or named twice under one identifier is an error, so a native
     * never reads a word that moved or vanished.
     */
    static void nativeFields(List<String[]> table, Build b) {
        NameTable fieldNames = VM.nameTable(VM.FIELD_NAMES);
        Set<String> seen = new HashSet<>();
        for (String[] row : table) {
            ClassDescriptor c = VM.loadClass(row[0], false);
            if (c == null || c.size < 0) {
                b.errors.add("field table: no class " + row[0]);
                continue;
            }
            FieldInfo found = null;
            for (ClassDescriptor k = c; k != null && found == null; k = k.superclass) {
                for (FieldInfo f = k.fields; f != null; f = f.next) {
                    if (!f.isStatic() && row[1].equals(fieldNames.getString(f.nameKey))) {
                        found = f;
                        break;
                    }
                }
            }
            String id = row[0].substring(row[0].lastIndexOf('.') + 1).replace('$', '_') + "_" + row[1];
            if (found == null) {
                b.errors.add("field table: " + row[0] + " has no instance field " + row[1]);
            } else if (!seen.add(id)) {
                b.errors.add("field table: " + id + " named twice");
            } else {
                b.nativeFields.add(new String[] {id, Integer.toString(found.offset), kindOf(found.typeCode)});
            }
        }
    }

    /** The type letter of a field's type code: a primitive's descriptor letter, L for references. */
    static String kindOf(int typeCode) {
        switch (typeCode) {
            case 4: return "Z";
            case 5: return "C";
            case 6: return "F";
            case 7: return "D";
            case 8: return "B";
            case 9: return "S";
            case 10: return "I";
            case 11: return "J";
            default: return "L";
        }
    }

    /** Builds the image of a set of classes in memory with the given back end (null: no code). */
    public static Build build(Map<String, byte[]> classes, NativeTable natives, ApiRules api, List<String[]> props,
                              BytecodeCompiler.BackEnd backEnd) throws IOException {
        Build b = new Build();
        b.properties = props;
        List<String> order = ClassOrder.order(classes);
        if (!order.isEmpty() && !order.get(0).equals(ClassOrder.ROOT)) {
            b.errors.add("the library has no " + ClassOrder.ROOT);
            return b;
        }
        VM.reset();
        BytecodeCompiler.resetState();
        BytecodeCompiler.setSystemPackagesAllowed(true);
        ClassImageWriter writer = new ClassImageWriter();
        CodeWriter.setCurrent(writer);
        for (String name : order) {
            VM.loadClass(name, true);
        }
        for (String name : order) {
            byte[] bytes = classes.get(name);
            BytecodeCompiler.defineClass(name, bytes, 0, bytes.length);
        }
        for (String a : REQUIRED_ARRAYS) {
            VM.loadClass(a, false);
        }
        markApi(api);
        // Natives are bound before code is generated, so calls to direct natives can use their functions.
        Map<Integer, String> nativeSymbols = new HashMap<>();
        Map<MethodInfo, Integer> forms = new IdentityHashMap<>();
        bindNatives(natives, nativeSymbols, forms, b.thunkStackWords, b.stubData, b.errors);
        BytecodeCompiler.setBackEnd(backEnd);
        int failedBefore = ArmCodeGenerator.failedTranslations;
        int unlinkedBefore = ArmCodeGenerator.unlinkedMethods;
        try {
            BytecodeCompiler.linkAll();
        } finally {
            BytecodeCompiler.setBackEnd(null);
        }
        if (ArmCodeGenerator.failedTranslations != failedBefore) {
            // The generator turns such a method into a stub that throws: the image would run,
            // but not the code it was given.
            b.errors.add((ArmCodeGenerator.failedTranslations - failedBefore)
                + " methods failed to compile, the last " + ArmCodeGenerator.lastFailure);
        }
        if (ArmCodeGenerator.unlinkedMethods != unlinkedBefore) {
            // The library must link in itself: no method of it may end in the throwing stub.
            b.errors.add((ArmCodeGenerator.unlinkedMethods - unlinkedBefore)
                + " methods name members nothing declares, the last " + ArmCodeGenerator.lastUnlinked);
        }
        checkKnownLayouts(b.errors);
        for (String n : NEED_TABLES) {
            ensureDispatchTable(VM.loadClass(n, false), b);
        }
        for (ClassDescriptor c : VM.imageClasses()) {
            if (c.size < 0) {
                Throwable t = c.failure();
                b.errors.add("class " + c.name + " failed: " + (t == null ? "not defined" : t.getMessage()));
            }
        }
        if (!b.errors.isEmpty()) {
            return b;
        }
        writer.flushAllStackMaps();
        for (String[] kv : props) {
            kv[0] = VM.internString(kv[0]);
            kv[1] = VM.internString(kv[1]);
        }
        ImageLayouter.Input in = new ImageLayouter.Input();
        in.classes = VM.imageClasses();
        in.primitives = new ClassDescriptor[8];
        for (int i = 0; i < 8; i++) {
            in.primitives[i] = VM.classForNumber(4 + i);
        }
        in.strings = VM.internedStrings();
        in.properties = props;
        in.nameTables = new NameTable[] {
            VM.nameTable(VM.METHOD_NAMES), VM.nameTable(VM.FIELD_NAMES), VM.nameTable(VM.SIGNATURES)};
        in.writer = writer;
        in.nativeSymbols = nativeSymbols;
        in.nativeForms = forms;
        in.buildKey = buildKey(classes, order, props);
        b.buildKey = in.buildKey;
        try {
            b.result = ImageLayouter.layout(in);
        } catch (IllegalStateException e) {
            b.errors.add(e.getMessage());
            return b;
        }
        b.assembly = AsmWriter.assembly(b.result.data, b.result.staticsSize, b.thunkStackWords, b.stubData);
        b.header = HeaderWriter.header(b.result, props, in.buildKey);
        b.map = AsmWriter.map(b.result.data, b.result);
        b.unbound = AsmWriter.unboundSymbols(b.result.data);
        return b;
    }

    /** Fields the runtime reads at fixed offsets: class, field name, offset. */
    static final Object[][] KNOWN_FIELDS = {
        {"java.lang.String", "value", Layout.STRING_VALUE},
        {"java.lang.String", "offset", Layout.STRING_OFFSET},
        {"java.lang.String", "count", Layout.STRING_LENGTH},
        {"java.lang.String", "length", Layout.STRING_LENGTH},
        {"java.lang.String", "next", Layout.STRING_NEXT},
        {"java.lang.ref.Reference", "referent", Layout.REF_REFERENT},
        {"java.lang.ref.Reference", "next", Layout.REF_NEXT},
        {"java.lang.Class", "flags", Layout.CLASS_FLAGS},
        {"java.lang.Class", "name", Layout.CLASS_NAME},
        {"java.lang.Class", "superclass", Layout.CLASS_SUPER},
        {"java.lang.Class", "interfaces", Layout.CLASS_INTERFACES},
        {"java.lang.Class", "size", Layout.CLASS_INSTANCE_SIZE},
        {"java.lang.Class", "dispatchTable", Layout.CLASS_DISPATCH},
        {"java.lang.Class", "classNumber", Layout.CLASS_NUMBER},
        {"com.zelk.system.SignalEvent", "listNext", Layout.SIGNAL_EVENT_NEXT},
        {"com.zelk.system.SignalEvent", "listPrev", Layout.SIGNAL_EVENT_PREV},
        {"com.zelk.system.SignalEvent", "waiting", Layout.SIGNAL_EVENT_WAITING},
        {"com.zelk.system.SignalEvent", "signalled", Layout.SIGNAL_EVENT_SIGNALLED},
        {"com.zelk.system.SignalEvent", "monitor", Layout.SIGNAL_EVENT_MONITOR},
        {"com.zelk.system.SignalEvent", "objectValue", Layout.SIGNAL_EVENT_OBJECT_VALUE},
        {"com.zelk.system.SignalEvent", "intValue", Layout.SIGNAL_EVENT_INT_VALUE},
        {"com.zelk.system.SignalEvent", "asynchState", Layout.SIGNAL_EVENT_ASYNCH},
        // The six context words end the object.
        {"com.zelk.system.SignalEvent", "asynchWord5", Layout.SIGNAL_EVENT_SIZE - 4},
        {"com.zelk.system.NativeEventQueue", "ring", Layout.EVENT_QUEUE_RING},
        {"com.zelk.system.NativeEventQueue", "ringAddress", Layout.EVENT_QUEUE_RING_ADDRESS},
        {"com.zelk.system.NativeEventQueue", "writeIndex", Layout.EVENT_QUEUE_WRITE_INDEX},
        {"com.zelk.system.NativeEventQueue", "readIndex", Layout.EVENT_QUEUE_READ_INDEX},
        {"com.zelk.io.NativeFile", "nativeOpen", Layout.NATIVE_FILE_NATIVE_OPEN},
        {"com.zelk.io.NativeFile", "path", Layout.NATIVE_FILE_PATH},
        {"com.zelk.io.NativeFile", "fileHandle", Layout.NATIVE_FILE_HANDLE},
        {"java.lang.Class", "methods", Layout.CLASS_LOADED_METHODS},
        {"com.zelk.vm.MethodInfo", "owner", Layout.METHOD_INFO_OWNER},
        {"com.zelk.vm.MethodInfo", "flags", Layout.METHOD_INFO_FLAGS},
        {"com.zelk.vm.MethodInfo", "nameKey", Layout.METHOD_INFO_NAME_KEY},
        {"com.zelk.vm.MethodInfo", "signatureKey", Layout.METHOD_INFO_SIGNATURE_KEY},
        {"com.zelk.vm.MethodInfo", "code", Layout.METHOD_INFO_CODE},
        {"com.zelk.vm.MethodInfo", "slot", Layout.METHOD_INFO_SLOT},
        {"com.zelk.vm.MethodInfo", "maxLocals", Layout.METHOD_INFO_CODE_SIZE},
        {"com.zelk.vm.MethodInfo", "next", Layout.METHOD_INFO_NEXT},
        {"com.zelk.io.InflatingInputStream", "inflater", Layout.INFLATER_HANDLE},
        {"com.zelk.io.InflatingInputStream", "consumed", Layout.INFLATER_CONSUMED},
        {"com.zelk.io.InflatingInputStream", "produced", Layout.INFLATER_PRODUCED},
        {"com.zelk.io.DeflatingOutputStream", "deflater", Layout.DEFLATER_HANDLE},
        {"com.zelk.io.DeflatingOutputStream", "consumed", Layout.DEFLATER_CONSUMED},
        {"com.zelk.io.DeflatingOutputStream", "produced", Layout.DEFLATER_PRODUCED},
    };
    /** Largest instance sizes of the classes whose image records have a fixed size. */
    static final Object[][] KNOWN_SIZES = {
        {"java.lang.String", Layout.STRING_SIZE},
        {"java.lang.ref.Reference", Layout.REF_SIZE},
        {"com.zelk.system.SignalEvent", Layout.SIGNAL_EVENT_SIZE},
    };

    /**
     * The library's own declarations of the objects the runtime and the image records lay out
     * at fixed offsets must agree with the layout table: a declared field elsewhere, or an
     * instance larger than the record, would make compiled code read the wrong words.
     */
    static void checkKnownLayouts(List<String> errors) {
        NameTable fieldNames = VM.nameTable(VM.FIELD_NAMES);
        // Rows of one class at one offset are alternative names of one field: one must exist.
        Set<String> declared = new HashSet<>();
        Set<String> expected = new LinkedHashSet<>();
        for (Object[] row : KNOWN_FIELDS) {
            ClassDescriptor c = VM.loadClass((String) row[0], false);
            if (c == null || c.size < 0) {
                continue;
            }
            String word = row[0] + " at offset " + row[2];
            expected.add(word);
            for (ClassDescriptor k = c; k != null; k = k.superclass) {
                for (FieldInfo f = k.fields; f != null; f = f.next) {
                    if (f.isStatic() || !row[1].equals(fieldNames.getString(f.nameKey))) {
                        continue;
                    }
                    declared.add(word);
                    if (f.offset != (Integer) row[2]) {
                        errors.add(row[0] + "." + row[1] + " lies at offset " + f.offset + ", the runtime reads it at " + row[2]);
                    }
                }
            }
        }
        for (String word : expected) {
            if (!declared.contains(word)) {
                errors.add(word + " declares none of the fields the runtime reads there");
            }
        }
        ClassDescriptor thread = VM.loadClass("java.lang.Thread", false);
        MethodInfo run = thread == null ? null
            : MethodInfo.find(thread, VM.nameTable(VM.METHOD_NAMES).intern("run", false), ClassFileParser.VOID_SIGNATURE);
        if (thread != null && (run == null || run.slot != Layout.DT_THREAD_RUN_SLOT)) {
            errors.add("java.lang.Thread.run is not in virtual slot " + Layout.DT_THREAD_RUN_SLOT
                + ", through which the runtime enters a new thread");
        }
        for (Object[] row : KNOWN_SIZES) {
            ClassDescriptor c = VM.loadClass((String) row[0], false);
            if (c != null && c.size > (Integer) row[1]) {
                errors.add(row[0] + " instances take " + c.size + " bytes, the image record " + row[1]);
            }
        }
        checkCompilerLayout(errors);
    }

    /**
     * The compiler runs on the device too, so it keeps its own copies of the object, array,
     * DispatchTable and class descriptor offsets its inline paths read, and of the class flag
     * the runtime's lookups read (it cannot read this builder's table); each must equal the
     * table's row.
     */
    static void checkCompilerLayout(List<String> errors) {
        Object[][] copies = {
            {"com.zelk.compiler.ClassLayout", "HEADER_SIZE", Layout.OBJ_HEADER_SIZE},
            {"com.zelk.compiler.ClassLayout", "ARRAY_HEADER_SIZE", Layout.ARRAY_HEADER_SIZE},
            {"com.zelk.compiler.GeneratorState", "ARRAY_LENGTH", Layout.ARRAY_LENGTH},
            {"com.zelk.compiler.GeneratorState", "ARRAY_DATA", Layout.ARRAY_DATA},
            {"com.zelk.compiler.GeneratorState", "DISPATCH_CLASS", Layout.DT_CLASS},
            {"com.zelk.compiler.GeneratorState", "DISPATCH_INTERFACES", Layout.DT_INTERFACES},
            {"com.zelk.compiler.GeneratorState", "BLOCK_INTERFACE", Layout.IB_INTERFACE},
            {"com.zelk.compiler.GeneratorState", "CLASS_ELEMENT", Layout.CLASS_SUPER},
            {"com.zelk.compiler.GeneratorState", "CLASS_INIT_STATE", Layout.CLASS_INIT_STATE},
            {"com.zelk.compiler.GeneratorState", "STATE_DONE", Layout.INIT_STATE_DONE},
            {"com.zelk.compiler.ArmFrame", "OBJECT_LOCK", Layout.OBJ_LOCK},
            {"com.zelk.compiler.GeneratorState", "CLASS_DISPATCH", Layout.CLASS_DISPATCH},
            {"com.zelk.compiler.GeneratorState", "FREE_NEXT", Layout.FREE_NEXT},
            {"com.zelk.compiler.GeneratorState", "FREE_SIZE", Layout.FREE_SIZE},
            {"com.zelk.compiler.GeneratorState", "FREE_MARK_DELTA", Layout.FREE_MARK_DELTA},
            {"com.zelk.compiler.GeneratorState", "GRANULE", Layout.GRANULE},
            {"com.zelk.compiler.GeneratorState", "ALLOC_LINK", Layout.ALLOC_LINK},
            {"com.zelk.compiler.GeneratorState", "ALLOC_IN_USE", Layout.ALLOC_IN_USE},
            {"com.zelk.compiler.CodeHeap", "CODE_INDEX", Layout.CODE_INDEX},
            {"com.zelk.compiler.CodeHeap", "CODE_PAGE", Layout.CODE_PAGE},
            {"com.zelk.vm.ClassDescriptor", "ABSENT", Layout.CLASS_FLAG_ABSENT},
        };
        for (Object[] copy : copies) {
            String where = copy[0] + "." + copy[1];
            try {
                java.lang.reflect.Field f = Class.forName((String) copy[0]).getDeclaredField((String) copy[1]);
                f.setAccessible(true);
                int value = f.getInt(null);
                if (value != (Integer) copy[2]) {
                    errors.add(where + " is " + value + ", the layout table says " + copy[2]);
                }
            } catch (ReflectiveOperationException e) {
                errors.add(where + " cannot be read to check it against the layout table: " + e);
            }
        }
    }

    /** Marks the listed API classes and their listed members. */
    static void markApi(ApiRules api) {
        NameTable methodNames = VM.nameTable(VM.METHOD_NAMES);
        NameTable fieldNames = VM.nameTable(VM.FIELD_NAMES);
        for (ClassDescriptor c : VM.imageClasses()) {
            if (c.isArray() || c.size < 0 && c.size != ClassDescriptor.STATE_REGISTERED
                    || !api.isListedClass(c.name, c.flags)) {
                continue;
            }
            c.flags |= ClassDescriptor.LISTED_API;
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                if (api.isListedMember(c.name, methodNames.getString(m.nameKey), m.flags)) {
                    m.flags |= MethodInfo.LISTED_API;
                }
            }
            for (FieldInfo f = c.fields; f != null; f = f.next) {
                if (api.isListedMember(c.name, fieldNames.getString(f.nameKey), f.flags)) {
                    f.flags |= FieldInfo.LISTED_API;
                }
            }
        }
    }

    /**
     * Binds every native method to its function from the table before code is generated: its
     * code becomes the function's (symbolic) address and its flags say how it is entered, so
     * compiled code calls a direct native's thunk and a stub native's stub, both written after
     * the image by AsmWriter.
     */
    static void bindNatives(NativeTable table, Map<Integer, String> symbols, Map<MethodInfo, Integer> forms,
                            Map<String, Integer> thunkStackWords, List<String> errors) {
        bindNatives(table, symbols, forms, thunkStackWords, new HashMap<String, int[]>(), errors);
    }

    /**
     * As above; stubData receives, for each stub native's stub symbol, its argument words and
     * the mask of the words that hold references (bit i: word i, the receiver first).
     */
    static void bindNatives(NativeTable table, Map<Integer, String> symbols, Map<MethodInfo, Integer> forms,
                            Map<String, Integer> thunkStackWords, Map<String, int[]> stubData, List<String> errors) {
        Map<String, Integer> addressOf = new HashMap<>();
        NameTable methodNames = VM.nameTable(VM.METHOD_NAMES);
        for (ClassDescriptor c : VM.imageClasses()) {
            for (MethodInfo m = c.isArray() ? null : c.methods; m != null; m = m.next) {
                if ((m.flags & MethodInfo.ACC_NATIVE) == 0) {
                    continue;
                }
                String key = c.name + "." + methodNames.getString(m.nameKey)
                    + SignatureUtil.toText(m.signatureKey).replace('.', '/');
                NativeTable.Entry e = table.lookup(key);
                if (e == null) {
                    errors.add("native method without a function in the table of natives: " + key);
                    continue;
                }
                // A direct native is entered through its thunk, which saves and reloads the
                // caller's registers around the function; a stub native through its stub,
                // which hands the argument block to the runtime's stub entry.
                boolean direct = e.form == NativeTable.Form.DIRECT;
                String symbol = (direct ? AsmWriter.DIRECT_THUNK_PREFIX : AsmWriter.STUB_PREFIX) + e.symbol;
                Integer a = addressOf.get(symbol);
                if (a == null) {
                    a = NATIVE_BASE + 4 * addressOf.size();
                    addressOf.put(symbol, a);
                    symbols.put(a, symbol);
                }
                if (direct) {
                    Integer had = thunkStackWords.get(symbol);
                    int words = stackArgumentWords(m);
                    thunkStackWords.put(symbol, had == null ? words : Math.max(had.intValue(), words));
                } else {
                    int[] data = stubArguments(m);
                    int[] had = stubData.get(symbol);
                    if (data == null) {
                        errors.add("stub native with a reference beyond argument word 31: " + key);
                    } else if (had != null && (had[0] != data[0] || had[1] != data[1])) {
                        errors.add("stub function bound to natives of different arguments: " + e.symbol);
                    } else {
                        stubData.put(symbol, data);
                    }
                }
                int form = direct ? ImageLayouter.MEMBER_BOUND_NATIVE : ImageLayouter.MEMBER_STUB_NATIVE;
                m.code = a;
                m.flags |= form;
                forms.put(m, form);
            }
        }
    }

    /**
     * A stub native's argument words and the mask of those that hold references (the receiver
     * is word 0 of an instance method); null when a reference lies beyond word 31.
     */
    static int[] stubArguments(MethodInfo m) {
        int words = 0;
        int mask = 0;
        if ((m.flags & MethodInfo.ACC_STATIC) == 0) {
            mask = 1;
            words = 1;
        }
        int[] types = SignatureUtil.argumentTypes(m.signatureKey);
        for (int i = 0; i < types.length; i++) {
            if (types[i] == SignatureUtil.T_LONG || types[i] == SignatureUtil.T_DOUBLE) {
                words += 2;
                continue;
            }
            if (types[i] < SignatureUtil.T_BOOLEAN || types[i] > SignatureUtil.T_LONG) {
                if (words >= 32) {
                    return null;
                }
                mask |= 1 << words;
            }
            words++;
        }
        return new int[] {words, mask};
    }

    /**
     * The argument words compiled code passes on the stack to m: every word after the first
     * four (the receiver counts, a long or double takes two).
     */
    static int stackArgumentWords(MethodInfo m) {
        int words = (m.flags & MethodInfo.ACC_STATIC) != 0 ? 0 : 1;
        int[] types = SignatureUtil.argumentTypes(m.signatureKey);
        for (int i = 0; i < types.length; i++) {
            words += types[i] == SignatureUtil.T_LONG || types[i] == SignatureUtil.T_DOUBLE ? 2 : 1;
        }
        return Math.max(0, words - 4);
    }

    /** Gives a class that is never instantiated the DispatchTable image objects of it need. */
    static void ensureDispatchTable(ClassDescriptor c, Build b) {
        if (c == null || c.size < 0 || c.dispatchTable != 0) {
            return;
        }
        int saved = c.flags;
        c.flags = (c.flags | 0x00400000) & ~ClassDescriptor.ACC_ABSTRACT;
        try {
            ClassLayout.buildDispatchTable(c);
        } finally {
            c.flags = saved;
        }
        if (c.dispatchTable == 0) {
            b.errors.add("no DispatchTable for " + c.name);
        }
    }

    /** The code generator when one is part of the compiler, else null (classes get no code). */
    static BytecodeCompiler.BackEnd loadBackEnd() {
        for (String name : new String[] {"com.zelk.compiler.CodeGenerator", "com.zelk.compiler.ArmCodeGenerator"}) {
            try {
                Object o = Class.forName(name).getDeclaredConstructor().newInstance();
                if (o instanceof BytecodeCompiler.BackEnd) {
                    return (BytecodeCompiler.BackEnd) o;
                }
            } catch (ReflectiveOperationException | LinkageError e) {
                // Not present in this build of the compiler.
            }
        }
        return null;
    }

    /** A key for this build: CRC-32 of the class files in number order and the properties. */
    static int buildKey(Map<String, byte[]> classes, List<String> order, List<String[]> props) {
        CRC32 crc = new CRC32();
        for (String n : order) {
            crc.update(n.getBytes(StandardCharsets.UTF_8));
            crc.update(classes.get(n));
        }
        for (String[] kv : props) {
            crc.update((kv[0] + "=" + kv[1]).getBytes(StandardCharsets.UTF_8));
        }
        return (int) crc.getValue();
    }
}
