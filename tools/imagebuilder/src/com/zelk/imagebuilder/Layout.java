/*
 * The one table of record offsets and sizes of the class image: object header, arrays,
 * class descriptors, DispatchTables, member entries, Strings, References, the image header,
 * free blocks, stack-map records, native-call records and compiled frames. The image builder
 * lays its records out with these constants and writes them, in declaration order, as the
 * C++ header that the runtime pins its own structures against.
 */
package com.zelk.imagebuilder;

import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.List;

public final class Layout {
    // ObjectHeader: three words in front of every object's fields
    public static final int OBJ_DISPATCH = 0x00;
    public static final int OBJ_STATUS = 0x04;
    public static final int OBJ_LOCK = 0x08;
    public static final int OBJ_FIELDS = 0x0c;
    public static final int OBJ_HEADER_SIZE = 12;
    // Array: header, length word, elements
    public static final int ARRAY_LENGTH = 0x0c;
    public static final int ARRAY_DATA = 0x10;
    public static final int ARRAY_HEADER_SIZE = 16;
    // Class descriptor (a java.lang.Class object)
    public static final int CLASS_FLAGS = 0x0c;
    public static final int CLASS_NAME = 0x10;
    public static final int CLASS_SUPER = 0x14;
    public static final int CLASS_INTERFACES = 0x18;
    public static final int CLASS_INSTANCE_SIZE = 0x1c;
    public static final int CLASS_SLOTS_DEPTH = 0x20;
    public static final int CLASS_DISPATCH = 0x24;
    public static final int CLASS_CONSTRUCTOR = 0x28;
    public static final int CLASS_CLINIT = 0x2c;
    public static final int CLASS_NUMBER = 0x30;
    public static final int CLASS_INIT_STATE = 0x34;
    /** The value of an initialised class's per-task state byte. */
    public static final int INIT_STATE_DONE = 255;
    public static final int CLASS_MEMBER_COUNTS = 0x38;
    public static final int CLASS_MEMBERS = 0x3c;
    /** Class flag of a failed class that stands for a name the runtime does not have. */
    public static final int CLASS_FLAG_ABSENT = 0x04000000;
    // DispatchTable, relative to its address V
    public static final int DT_REF_FIELDS = -22;
    public static final int DT_ANCESTOR4 = -20;
    public static final int DT_ANCESTOR3 = -16;
    public static final int DT_ANCESTOR2 = -12;
    public static final int DT_ANCESTOR1 = -8;
    public static final int DT_SIZE_WORD = -4;
    public static final int DT_CLASS = 0;
    public static final int DT_INTERFACES = 4;
    public static final int DT_SLOTS = 8;
    public static final int DT_MAX_DISPLAY_DEPTH = 4;
    /** The virtual slot of Thread.run, through which a new thread is entered. */
    public static final int DT_THREAD_RUN_SLOT = 3;
    // Interface block: [interface][next][methods]
    public static final int IB_INTERFACE = 0;
    public static final int IB_NEXT = 4;
    public static final int IB_METHODS = 8;
    // MemberEntry, 16 bytes
    public static final int MEMBER_FLAGS = 0;
    public static final int MEMBER_KEYS = 4;
    public static final int MEMBER_VALUE = 8;
    public static final int MEMBER_EXTRA = 12;
    public static final int MEMBER_SIZE = 16;
    // java.lang.String
    public static final int STRING_VALUE = 0x0c;
    public static final int STRING_OFFSET = 0x10;
    public static final int STRING_LENGTH = 0x14;
    public static final int STRING_NEXT = 0x18;
    public static final int STRING_INTERNED = 0x1c;
    public static final int STRING_IN_IMAGE = 0x1d;
    public static final int STRING_SIZE = 0x20;
    // java.lang.ref.Reference
    public static final int REF_REFERENT = 0x0c;
    public static final int REF_NEXT = 0x10;
    public static final int REF_SIZE = 0x14;
    // com.zelk.system.SignalEvent: links, flags, monitor, values, AsynchContext
    public static final int SIGNAL_EVENT_NEXT = 0x0c;
    public static final int SIGNAL_EVENT_PREV = 0x10;
    public static final int SIGNAL_EVENT_WAITING = 0x14;
    public static final int SIGNAL_EVENT_SIGNALLED = 0x15;
    public static final int SIGNAL_EVENT_MONITOR = 0x18;
    public static final int SIGNAL_EVENT_OBJECT_VALUE = 0x1c;
    public static final int SIGNAL_EVENT_INT_VALUE = 0x20;
    public static final int SIGNAL_EVENT_ASYNCH = 0x24;
    public static final int SIGNAL_EVENT_SIZE = 0x3c;
    // com.zelk.system.NativeEventQueue: a SignalEvent, then its ring and indices
    public static final int EVENT_QUEUE_RING = 0x3c;
    public static final int EVENT_QUEUE_RING_ADDRESS = 0x40;
    public static final int EVENT_QUEUE_WRITE_INDEX = 0x44;
    public static final int EVENT_QUEUE_READ_INDEX = 0x48;
    // com.zelk.io.NativeFile: the native-open flag, path and FileHandle its natives use
    public static final int NATIVE_FILE_NATIVE_OPEN = 0x34;
    public static final int NATIVE_FILE_PATH = 0x3c;
    public static final int NATIVE_FILE_HANDLE = 0x40;
    // Classes defined on the device: their first method record (com.zelk.vm.MethodInfo)
    public static final int CLASS_LOADED_METHODS = 0x4c;
    public static final int METHOD_INFO_OWNER = 0x0c;
    public static final int METHOD_INFO_FLAGS = 0x10;
    public static final int METHOD_INFO_NAME_KEY = 0x14;
    public static final int METHOD_INFO_SIGNATURE_KEY = 0x18;
    public static final int METHOD_INFO_CODE = 0x1c;
    public static final int METHOD_INFO_SLOT = 0x20;
    public static final int METHOD_INFO_CODE_SIZE = 0x24;
    public static final int METHOD_INFO_NEXT = 0x38;
    // com.zelk.io.InflatingInputStream / DeflatingOutputStream: native handle, counts
    public static final int INFLATER_HANDLE = 0x34;
    public static final int INFLATER_CONSUMED = 0x38;
    public static final int INFLATER_PRODUCED = 0x3c;
    public static final int DEFLATER_HANDLE = 0x18;
    public static final int DEFLATER_CONSUMED = 0x1c;
    public static final int DEFLATER_PRODUCED = 0x20;
    // Image: four zero words, then the header
    public static final int IMAGE_HEADER_START = 16;
    public static final int IMAGE_PARAMETERS_SIZE = 124;
    public static final int HDR_STATICS_START = 0x00;
    public static final int HDR_STATICS_END = 0x04;
    public static final int HDR_IMAGE_BASE = 0x08;
    public static final int HDR_HEAP_LOW = 0x0c;
    public static final int HDR_HEAP_HIGH = 0x10;
    /** [count][start, end, class, method index] of every later piece of a method's code. */
    public static final int HDR_CODE_PIECES = 0x14;
    public static final int HDR_INTERN_TABLE = 0x20;
    public static final int HDR_CLASS_TABLE = 0x24;
    public static final int HDR_BUILD_KEY = 0x2c;
    public static final int HDR_STACK_INITIAL = 0x3c;
    public static final int HDR_STACK_MAX = 0x40;
    public static final int HDR_REF_STATICS_START = 0x48;
    public static final int HDR_REF_STATICS_END = 0x4c;
    public static final int HDR_LOCK_COUNT = 0x5c;
    public static final int HDR_STACK_MARGIN = 0x60;
    public static final int HDR_PROPERTY_TABLE = 0x68;
    public static final int HDR_THREAD_TABLE_CAPACITY = 0x6c;
    public static final int HDR_TICK_MICROS = 0x70;
    public static final int HDR_STACK_MAP_ROOT = 0x74;
    public static final int HDR_SENTINEL = 0x70;
    // Free block: four words
    public static final int FREE_MARK = 0x00;
    public static final int FREE_ORDER = 0x04;
    public static final int FREE_NEXT = 0x08;
    public static final int FREE_SIZE = 0x0c;
    public static final int FREE_MARK_DELTA = 16;
    public static final int GRANULE = 32;
    // Code arrays: pinned byte arrays whose code fills whole pages that hold nothing else
    /** Bytes of a page: the unit a write to code costs the emulator a re-translation of. */
    public static final int CODE_PAGE = 4096;
    /** Index of a code array's first code byte: header and lead bytes end the page before. */
    public static final int CODE_INDEX = 16;
    /** From a code array's first byte to its first code byte (a page boundary). */
    public static final int CODE_LEAD = ARRAY_DATA + CODE_INDEX;
    // Allocation words: the link word compiled code carves from, the bytes in use
    public static final int ALLOC_LINK = 0x00;
    public static final int ALLOC_IN_USE = 0x04;
    // StackMapTable record
    public static final int SMT_CODE_START = 0x00;
    public static final int SMT_NEXT_OFFSET = 0x04;
    public static final int SMT_CODE_SIZE = 0x08;
    public static final int SMT_ENTRY_COUNT = 0x0c;
    public static final int SMT_LONGEST_MAP = 0x10;
    public static final int SMT_ENTRIES = 0x14;
    // NativeCallRecord: link, reserved word, then a register area of nine words
    public static final int NCR_LINK = 0x00;
    public static final int NCR_REGISTERS = 0x08;
    public static final int NCR_AREA_R4 = 0x00;
    public static final int NCR_AREA_FP = 0x18;
    public static final int NCR_AREA_SP = 0x1c;
    public static final int NCR_AREA_LR = 0x20;
    public static final int NCR_AREA_SIZE = 0x24;
    // Compiled frame, relative to fp
    public static final int FRAME_RETURN = -4;
    public static final int FRAME_MARKER = -8;
    public static final int FRAME_CALLER_FP = -12;

    /** Header words the runtime does not read; the builder keeps the name tables' addresses there. */
    public static final class Extra {
        public static final int HDR_METHOD_NAMES = 0x18;
        public static final int HDR_FIELD_NAMES = 0x1c;
        public static final int HDR_SIGNATURES = 0x28;
        public static final int HDR_IMAGE_END = 0x44;
        public static final int HDR_CODE_START = 0x64;
        public static final int HDR_SENTINEL_NEXT = 0x78;
        public static final int HDR_SENTINEL_SIZE = 0x7c;
        public static final int HDR_SIZE = 0x80;

        /** Constants only. */
        private Extra() {
        }
    }

    /** One row of a table: a name and its value. */
    public static final class Row {
        public final String name;
        public final int value;

        Row(String name, int value) {
            this.name = name;
            this.value = value;
        }
    }

    /** Constants only. */
    private Layout() {
    }

    /** The rows shared with the runtime's layout table, in declaration order. */
    public static List<Row> rows() {
        return rowsOf(Layout.class);
    }

    /** The builder's own header rows. */
    public static List<Row> extraRows() {
        return rowsOf(Extra.class);
    }

    /** The public static final int fields of a class as rows, in declaration order. */
    private static List<Row> rowsOf(Class<?> k) {
        List<Row> out = new ArrayList<>();
        for (Field f : k.getDeclaredFields()) {
            int m = f.getModifiers();
            if (Modifier.isPublic(m) && Modifier.isStatic(m) && Modifier.isFinal(m) && f.getType() == int.class) {
                try {
                    out.add(new Row(f.getName(), f.getInt(null)));
                } catch (IllegalAccessException e) {
                    throw new IllegalStateException(e);
                }
            }
        }
        return out;
    }
}
