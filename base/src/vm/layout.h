// The single table of layout offsets shared by the runtime core, compiled code and the Java side.
// Every offset of an object header, array, class descriptor, dispatch table, member entry,
// String, Reference, image header, free block, stack-map record and native-call record is
// written here once; the C++ structures in objectmodel.h, classimage.h, heap.h and stackmap.h
// are pinned against it with static_assert.
// This table is typed by hand: the runtime core compiles before (and without) the Java
// pipeline, so it cannot wait for the image builder. Its twin is the builder's Layout.java,
// which lays the class image out and writes the same rows into the generated
// classimage_layout.h; tools/imagebuilder/layout_pin.cpp pins every generated row against the
// row of the same name here at compile time, LayoutTableTest checks that both tables hold the
// same rows in the same order, and the builder fails the build when the compiler's own copies
// of the header and array offsets differ from Layout.java.
#pragma once

#include <cstdint>

// X(name, value): one row per offset or size. Expand with a macro that defines a constant.
#define ZELK_LAYOUT_TABLE(X)                                                        \
  /* ObjectHeader: three words in front of every object's fields */                \
  X(OBJ_DISPATCH, 0x00)                                                             \
  X(OBJ_STATUS, 0x04)                                                               \
  X(OBJ_LOCK, 0x08)                                                                 \
  X(OBJ_FIELDS, 0x0c)                                                               \
  X(OBJ_HEADER_SIZE, 12)                                                            \
  /* Array: header, length word, elements */                                        \
  X(ARRAY_LENGTH, 0x0c)                                                             \
  X(ARRAY_DATA, 0x10)                                                               \
  X(ARRAY_HEADER_SIZE, 16)                                                          \
  /* Class descriptor (a java.lang.Class object) */                                 \
  X(CLASS_FLAGS, 0x0c)                                                              \
  X(CLASS_NAME, 0x10)                                                               \
  X(CLASS_SUPER, 0x14)                                                              \
  X(CLASS_INTERFACES, 0x18)                                                         \
  X(CLASS_INSTANCE_SIZE, 0x1c)                                                      \
  X(CLASS_SLOTS_DEPTH, 0x20)                                                        \
  X(CLASS_DISPATCH, 0x24)                                                           \
  X(CLASS_CONSTRUCTOR, 0x28)                                                        \
  X(CLASS_CLINIT, 0x2c)                                                             \
  X(CLASS_NUMBER, 0x30)                                                             \
  X(CLASS_INIT_STATE, 0x34)                                                         \
  X(INIT_STATE_DONE, 255)                                                           \
  X(CLASS_MEMBER_COUNTS, 0x38)                                                      \
  X(CLASS_MEMBERS, 0x3c)                                                            \
  X(CLASS_FLAG_ABSENT, 0x04000000)                                                  \
  /* DispatchTable, relative to its address V */                                    \
  X(DT_REF_FIELDS, -22)                                                             \
  X(DT_ANCESTOR4, -20)                                                              \
  X(DT_ANCESTOR3, -16)                                                              \
  X(DT_ANCESTOR2, -12)                                                              \
  X(DT_ANCESTOR1, -8)                                                               \
  X(DT_SIZE_WORD, -4)                                                               \
  X(DT_CLASS, 0)                                                                    \
  X(DT_INTERFACES, 4)                                                               \
  X(DT_SLOTS, 8)                                                                    \
  X(DT_MAX_DISPLAY_DEPTH, 4)                                                        \
  X(DT_THREAD_RUN_SLOT, 3)  /* a new thread enters Thread.run through this slot */   \
  /* Interface block: [interface][next][methods] */                                 \
  X(IB_INTERFACE, 0)                                                                \
  X(IB_NEXT, 4)                                                                     \
  X(IB_METHODS, 8)                                                                  \
  /* MemberEntry, 16 bytes */                                                       \
  X(MEMBER_FLAGS, 0)                                                                \
  X(MEMBER_KEYS, 4)                                                                 \
  X(MEMBER_VALUE, 8)                                                                \
  X(MEMBER_EXTRA, 12)                                                               \
  X(MEMBER_SIZE, 16)                                                                \
  /* java.lang.String */                                                            \
  X(STRING_VALUE, 0x0c)                                                             \
  X(STRING_OFFSET, 0x10)                                                            \
  X(STRING_LENGTH, 0x14)                                                            \
  X(STRING_NEXT, 0x18)                                                              \
  X(STRING_INTERNED, 0x1c)                                                          \
  X(STRING_IN_IMAGE, 0x1d)                                                          \
  X(STRING_SIZE, 0x20)                                                              \
  /* java.lang.ref.Reference */                                                     \
  X(REF_REFERENT, 0x0c)                                                             \
  X(REF_NEXT, 0x10)                                                                 \
  X(REF_SIZE, 0x14)                                                                 \
  /* com.zelk.system.SignalEvent: links, flags, monitor, values, AsynchContext */   \
  X(SIGNAL_EVENT_NEXT, 0x0c)                                                        \
  X(SIGNAL_EVENT_PREV, 0x10)                                                        \
  X(SIGNAL_EVENT_WAITING, 0x14)                                                     \
  X(SIGNAL_EVENT_SIGNALLED, 0x15)                                                   \
  X(SIGNAL_EVENT_MONITOR, 0x18)                                                     \
  X(SIGNAL_EVENT_OBJECT_VALUE, 0x1c)                                                \
  X(SIGNAL_EVENT_INT_VALUE, 0x20)                                                   \
  X(SIGNAL_EVENT_ASYNCH, 0x24)                                                      \
  X(SIGNAL_EVENT_SIZE, 0x3c)                                                        \
  /* com.zelk.system.NativeEventQueue: a SignalEvent, then its ring and indices */  \
  X(EVENT_QUEUE_RING, 0x3c)                                                         \
  X(EVENT_QUEUE_RING_ADDRESS, 0x40)                                                 \
  X(EVENT_QUEUE_WRITE_INDEX, 0x44)                                                  \
  X(EVENT_QUEUE_READ_INDEX, 0x48)                                                   \
  /* com.zelk.io.NativeFile: the native-open flag, path and FileHandle its natives use */ \
  X(NATIVE_FILE_NATIVE_OPEN, 0x34)                                                  \
  X(NATIVE_FILE_PATH, 0x3c)                                                         \
  X(NATIVE_FILE_HANDLE, 0x40)                                                       \
  /* Classes defined on the device: first method record (com.zelk.vm.MethodInfo) */ \
  X(CLASS_LOADED_METHODS, 0x4c)                                                     \
  X(METHOD_INFO_OWNER, 0x0c)                                                        \
  X(METHOD_INFO_FLAGS, 0x10)                                                        \
  X(METHOD_INFO_NAME_KEY, 0x14)                                                     \
  X(METHOD_INFO_SIGNATURE_KEY, 0x18)                                                \
  X(METHOD_INFO_CODE, 0x1c)                                                         \
  X(METHOD_INFO_SLOT, 0x20)                                                         \
  X(METHOD_INFO_CODE_SIZE, 0x24)                                                    \
  X(METHOD_INFO_NEXT, 0x38)                                                         \
  /* com.zelk.io.InflatingInputStream / DeflatingOutputStream: native handle, counts */ \
  X(INFLATER_HANDLE, 0x34)                                                          \
  X(INFLATER_CONSUMED, 0x38)                                                        \
  X(INFLATER_PRODUCED, 0x3c)                                                        \
  X(DEFLATER_HANDLE, 0x18)                                                          \
  X(DEFLATER_CONSUMED, 0x1c)                                                        \
  X(DEFLATER_PRODUCED, 0x20)                                                        \
  /* Image: four zero words, then the header */                                     \
  X(IMAGE_HEADER_START, 16)                                                         \
  X(IMAGE_PARAMETERS_SIZE, 124)                                                     \
  X(HDR_STATICS_START, 0x00)                                                        \
  X(HDR_STATICS_END, 0x04)                                                          \
  X(HDR_IMAGE_BASE, 0x08)                                                           \
  X(HDR_HEAP_LOW, 0x0c)                                                             \
  X(HDR_HEAP_HIGH, 0x10)                                                            \
  X(HDR_CODE_PIECES, 0x14)                                                          \
  X(HDR_INTERN_TABLE, 0x20)                                                         \
  X(HDR_CLASS_TABLE, 0x24)                                                          \
  X(HDR_BUILD_KEY, 0x2c)                                                            \
  X(HDR_STACK_INITIAL, 0x3c)                                                        \
  X(HDR_STACK_MAX, 0x40)                                                            \
  X(HDR_REF_STATICS_START, 0x48)                                                    \
  X(HDR_REF_STATICS_END, 0x4c)                                                      \
  X(HDR_LOCK_COUNT, 0x5c)                                                           \
  X(HDR_STACK_MARGIN, 0x60)                                                         \
  X(HDR_PROPERTY_TABLE, 0x68)                                                       \
  X(HDR_THREAD_TABLE_CAPACITY, 0x6c)                                                \
  X(HDR_TICK_MICROS, 0x70)                                                          \
  X(HDR_STACK_MAP_ROOT, 0x74)                                                       \
  X(HDR_SENTINEL, 0x70)                                                             \
  /* Free block: four words */                                                      \
  X(FREE_MARK, 0x00)                                                                \
  X(FREE_ORDER, 0x04)                                                               \
  X(FREE_NEXT, 0x08)                                                                \
  X(FREE_SIZE, 0x0c)                                                                \
  X(FREE_MARK_DELTA, 16)                                                            \
  X(GRANULE, 32)                                                                    \
  /* Code arrays: pinned byte arrays whose code fills whole pages of nothing else */\
  X(CODE_PAGE, 4096)                                                                \
  X(CODE_INDEX, 16)                                                                 \
  X(CODE_LEAD, 32)                                                                  \
  /* Allocation words: the link word compiled code carves from, the bytes in use */   \
  X(ALLOC_LINK, 0x00)                                                               \
  X(ALLOC_IN_USE, 0x04)                                                             \
  /* StackMapTable record */                                                        \
  X(SMT_CODE_START, 0x00)                                                           \
  X(SMT_NEXT_OFFSET, 0x04)                                                          \
  X(SMT_CODE_SIZE, 0x08)                                                            \
  X(SMT_ENTRY_COUNT, 0x0c)                                                          \
  X(SMT_LONGEST_MAP, 0x10)                                                          \
  X(SMT_ENTRIES, 0x14)                                                              \
  /* NativeCallRecord: link, reserved word, then a register area of nine words */   \
  X(NCR_LINK, 0x00)                                                                 \
  X(NCR_REGISTERS, 0x08)                                                            \
  X(NCR_AREA_R4, 0x00)                                                              \
  X(NCR_AREA_FP, 0x18)                                                              \
  X(NCR_AREA_SP, 0x1c)                                                              \
  X(NCR_AREA_LR, 0x20)                                                              \
  X(NCR_AREA_SIZE, 0x24)                                                            \
  /* Compiled frame, relative to fp */                                              \
  X(FRAME_RETURN, -4)                                                               \
  X(FRAME_MARKER, -8)                                                               \
  X(FRAME_CALLER_FP, -12)

namespace zelk::layout {
#define ZELK_LAYOUT_CONSTANT(name, value) constexpr int32_t name = (value);
ZELK_LAYOUT_TABLE(ZELK_LAYOUT_CONSTANT)
#undef ZELK_LAYOUT_CONSTANT
}  // namespace zelk::layout
