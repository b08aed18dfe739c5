@ Runtime entry points of compiled code and the native bridge's register-level helpers.
@ Entries that may allocate, collect, throw or switch threads first store r4-r9, fp, sp and lr
@ into the register area of the current NativeCallRecord (where the collector finds and
@ updates them and the unwinder starts), align sp to 8 for C++, and on return reload those
@ registers and the stack-limit register from the record and the bridge words.
#include "asm_offsets.inc"
        .syntax unified
        .arm
        .text

@ Stores the Java caller's registers into the current record's register area; ip is lost.
        .macro SAVE_JAVA_REGISTERS
        ldr     ip, =Zelk_currentRecord
        ldr     ip, [ip]
        stmia   ip, {r4-r9, fp, sp, lr}
        .endm

@ Reloads the (possibly updated) Java registers and the limit.
        .macro RELOAD_JAVA_REGISTERS
        ldr     ip, =Zelk_currentRecord
        ldr     ip, [ip]
        ldmia   ip, {r4-r9, fp, sp, lr}
        ldr     ip, =Zelk_stackLimit
        ldr     sl, [ip]
        .endm

@ Reloads the Java registers and the limit, then returns to Java.
        .macro RETURN_TO_JAVA
        RELOAD_JAVA_REGISTERS
        bx      lr
        .endm

@ Entry whose C++ body takes r0-r3 and returns r0(:r1) to Java.
        .macro RUNTIME_ENTRY name, body
        .global \name
        .type \name, %function
\name:
        SAVE_JAVA_REGISTERS
        bic     sp, sp, #7
        bl      \body
        RETURN_TO_JAVA
        .size \name, . - \name
        .endm

@ Throw entry of a built-in exception at the call site (lr - 4); never returns.
        .macro THROW_ENTRY name, index
        .global \name
        .type \name, %function
\name:
        SAVE_JAVA_REGISTERS
        bic     sp, sp, #7
        mov     r0, #\index
        bl      zelk_throwBuiltinAtCallSite
        .size \name, . - \name
        .endm

        RUNTIME_ENTRY monitorEnter, zelk_monitorEnterEntry
        RUNTIME_ENTRY monitorExit, zelk_monitorExitEntry
        RUNTIME_ENTRY throwBuiltin, zelk_throwBuiltinEntry
        RUNTIME_ENTRY throwException, zelk_throwExceptionEntry
        RUNTIME_ENTRY rethrow, zelk_dispatchEntry
        RUNTIME_ENTRY dispatchException, zelk_dispatchEntry
        RUNTIME_ENTRY initializeClass, zelk_initializeClassEntry
        RUNTIME_ENTRY allocateObject, zelk_allocateObjectEntry
        RUNTIME_ENTRY allocateArrayInRuntime, zelk_allocateArrayEntry
        RUNTIME_ENTRY allocateMultiArray, zelk_allocateMultiArrayEntry
        RUNTIME_ENTRY resizeArray, zelk_resizeArrayEntry
        RUNTIME_ENTRY checkCast, zelk_checkCastEntry
        RUNTIME_ENTRY checkArrayStore, zelk_checkArrayStoreEntry

@ allocateArray (length, array class) -> the array. A length below 65536 whose block fits in
@ the free block the heap's inline link names, with room to spare, is carved from its front
@ here, as compiled code carves objects: the rest stays a free block in its place, the bytes
@ in use are counted, the array is cleared. Nothing can run meanwhile (no call), so the Java
@ registers need no record. Everything else (a negative or large length, a closed link in
@ the pinned and stress modes, a block too small, a class without a table) goes to the
@ runtime, which also collects, grows the heap and throws.
        .global allocateArray
        .type allocateArray, %function
allocateArray:
        cmp     r0, #0x10000
        bhs     allocateArrayInRuntime      @ negative lengths too
        ldr     ip, [r1, #CLASS_DISPATCH]
        cmp     ip, #0
        beq     allocateArrayInRuntime
        push    {r4-r6}
        ldr     r2, [ip, #DT_SIZE_WORD]
        and     r2, r2, #3                  @ the element size's shift
        mov     r2, r0, lsl r2
        add     r2, r2, #(ARRAY_HEADER_SIZE + GRANULE - 1)
        bic     r2, r2, #(GRANULE - 1)      @ the block size
        ldr     r3, =allocationWords
        ldr     r3, [r3]
        ldr     r6, [r3, #ALLOC_LINK]       @ the link word
        ldr     r4, [r6]                    @ the free block it names
        ldr     r5, [r4, #FREE_SIZE]
        cmp     r5, r2
        pople   {r4-r6}
        ble     allocateArrayInRuntime
        sub     r5, r5, r2
        add     r1, r4, r2                  @ the rest, a free block
        str     r5, [r1, #FREE_SIZE]
        ldr     r5, [r4, #FREE_NEXT]
        str     r5, [r1, #FREE_NEXT]
        add     r5, r1, #FREE_MARK_DELTA
        str     r5, [r1, #FREE_MARK]
        mov     r5, #0
        str     r5, [r1, #FREE_ORDER]
        str     r1, [r6]
        ldr     r5, [r3, #ALLOC_IN_USE]
        add     r5, r5, r2
        str     r5, [r3, #ALLOC_IN_USE]
        mov     r6, r1                      @ the array's end
        str     ip, [r4, #OBJ_DISPATCH]
        mov     r1, #0
        mov     r2, #0
        mov     r3, #0
        mov     r5, #0
        str     r1, [r4, #OBJ_STATUS]
        str     r1, [r4, #OBJ_LOCK]
        str     r0, [r4, #ARRAY_LENGTH]
        add     r0, r4, #ARRAY_HEADER_SIZE
1:      stmia   r0!, {r1, r2, r3, r5}       @ blocks are whole granules: 16 + 32n bytes of elements
        cmp     r0, r6
        blo     1b
        mov     r0, r4
        pop     {r4-r6}
        bx      lr
        .size allocateArray, . - allocateArray

@ isInstanceOf (object, class) -> 0 or 1: no allocation, so only the stack is aligned for C++.
        .global isInstanceOf
        .type isInstanceOf, %function
isInstanceOf:
        push    {r4, lr}
        mov     r4, sp
        bic     sp, sp, #7
        bl      zelk_isInstanceOfEntry
        mov     sp, r4
        pop     {r4, pc}
        .size isInstanceOf, . - isInstanceOf
        THROW_ENTRY throwNullPointer, 0
        THROW_ENTRY throwDivideByZero, 1
@ The failed bounds check, or a null array when the flags are Z set and C clear: compiled code
@ folds an array's null check into its bounds check (CMN of the array with 0, then the length
@ compare only for a non-null array), and only that CMN of a null reference leaves those flags,
@ as a compare that finds two values equal also sets C. lr stays the call site for both.
        .global throwIndexOutOfBounds
        .type throwIndexOutOfBounds, %function
throwIndexOutOfBounds:
        bne     indexOutOfBounds
        bcc     throwNullPointer
        .size throwIndexOutOfBounds, . - throwIndexOutOfBounds
        THROW_ENTRY indexOutOfBounds, 2
        THROW_ENTRY throwIncompatibleClassChange, 5
        THROW_ENTRY throwClassCast, 6
        THROW_ENTRY throwNoClassDef, 7

@ Entry that keeps r0-r3: they are parked below the Java sp (and reloaded from there, even
@ when the stack has moved: the old stack stays allocated until the next growth).
@ With return=flagAddress it returns as checkTimeSlice does, with lr holding the slice flag's
@ address.
        .macro KEEPING_ENTRY name, body, needed, return=java
        .global \name
        .type \name, %function
\name:
        SAVE_JAVA_REGISTERS
        push    {r0-r3}
        mov     r4, sp
        bic     sp, sp, #7
        .ifc \needed, sp
        ldr     r0, [ip, #NCR_AREA_SP]
        .endif
        bl      \body
        ldmia   r4, {r0-r3}
        .ifc \return, flagAddress
        RELOAD_JAVA_REGISTERS
        b       flagAddressReturn
        .else
        RETURN_TO_JAVA
        .endif
        .size \name, . - \name
        .endm

        KEEPING_ENTRY checkStackLimit, zelk_handleStackOverflow, sp
        KEEPING_ENTRY checkStackLimitFor, zelk_handleStackOverflow, r0
        KEEPING_ENTRY preemptThreadEntry, zelk_preemptEntry, none, flagAddress

@ The yield point: preempts only when the tick has raised the slice flag. Returns with lr
@ holding the flag's address (the yield points of a loop read the flag through it), ip lost,
@ r0-r3 kept.
        .global checkTimeSlice
        .type checkTimeSlice, %function
checkTimeSlice:
        ldr     ip, =Zelk_sliceFlag
        ldr     ip, [ip]
        cmp     ip, #0
        bne     preemptThreadEntry
flagAddressReturn:
        mov     ip, lr
        ldr     lr, =Zelk_sliceFlag
        bx      ip
        .size checkTimeSlice, . - checkTimeSlice

@ r0 receiver, ip interface descriptor -> ip = the receiver class's block for it; r0-r3 kept.
@ The walk runs in lr (saved with r1), so the return is the pop itself: every interface call
@ passes here, and most find their block first.
        .global lookupInterfaceMethod
        .type lookupInterfaceMethod, %function
lookupInterfaceMethod:
        cmp     r0, #0
        beq     throwNullPointer
        push    {r1, lr}
        ldr     lr, [r0]                    @ DispatchTable
        ldr     lr, [lr, #DT_INTERFACES]    @ first interface block
1:      cmp     lr, #0
        beq     2f
        ldr     r1, [lr, #IB_INTERFACE]     @ the block's interface
        cmp     r1, ip
        ldrne   lr, [lr, #IB_NEXT]          @ next block
        bne     1b
        mov     ip, lr
        pop     {r1, pc}
2:      pop     {r1, lr}                    @ the caller's return address names the call site
        b       throwIncompatibleClassChange
        .size lookupInterfaceMethod, . - lookupInterfaceMethod

@ ip the receiver class's first interface block (0 when it has none), known not to be the
@ one wanted; r3 the interface -> ip = the class's block for it; r0-r2 kept, r3 too. The call
@ sites that test the first block inline come here for the rest of the list.
        .global lookupInterfaceBeyondFirst
        .type lookupInterfaceBeyondFirst, %function
lookupInterfaceBeyondFirst:
        cmp     ip, #0
        beq     throwIncompatibleClassChange
        push    {r1, lr}
1:      ldr     ip, [ip, #IB_NEXT]          @ next block
        cmp     ip, #0
        beq     2f
        ldr     r1, [ip, #IB_INTERFACE]     @ the block's interface
        cmp     r1, r3
        bne     1b
        pop     {r1, pc}
2:      pop     {r1, lr}                    @ the caller's return address names the call site
        b       throwIncompatibleClassChange
        .size lookupInterfaceBeyondFirst, . - lookupInterfaceBeyondFirst

@ r0 code, r1 argument: calls code with the argument in r0.
        .global callFunction
        .type callFunction, %function
callFunction:
        mov     ip, r0
        mov     r0, r1
        bx      ip
        .size callFunction, . - callFunction

@ Division entries: a zero divisor throws at the caller's call site, else the C++ core runs
@ on an 8-aligned stack.
        .macro DIVIDE_ENTRY name, core, wide
        .global \name
        .type \name, %function
\name:
        .if \wide
        orrs    ip, r2, r3
        .else
        cmp     r1, #0
        .endif
        beq     throwDivideByZero
        push    {r4, lr}
        mov     r4, sp
        bic     sp, sp, #7
        bl      \core
        mov     sp, r4
        pop     {r4, pc}
        .size \name, . - \name
        .endm

        DIVIDE_ENTRY intDivide, zelk_intDivideNonZero, 0
        DIVIDE_ENTRY intRemainder, zelk_intRemainderNonZero, 0
        DIVIDE_ENTRY longDivide, zelk_longDivideNonZero, 1
        DIVIDE_ENTRY longRemainder, zelk_longRemainderNonZero, 1

@ Stores r4-r9, fp, sp and lr into the current record's area and resets the native-call
@ state top just above it; r0-r3 are kept for the native that follows.
        .global saveNativeCallState
        .type saveNativeCallState, %function
saveNativeCallState:
        SAVE_JAVA_REGISTERS
        ldr     r4, =Zelk_nativeCallStateAdr
        add     ip, ip, #NCR_AREA_SIZE
        str     ip, [r4]
        ldr     r4, [ip, #-NCR_AREA_SIZE]
        bx      lr
        .size saveNativeCallState, . - saveNativeCallState

@ The entry of every direct native, reached through the image's thunk of the native with ip
@ at the thunk's two data words (the function, and how many argument words the caller put on
@ the stack): stores the Java caller's registers into the current record, calls the function
@ on an 8-byte aligned stack with r0-r3 and a copy of the stack arguments, and returns through
@ the record, so that references the collector moved while the native ran (it may allocate
@ or run Java) reach the caller updated rather than as the stale copies the function
@ preserved.
        .global zelk_directNativeEntry
        .type zelk_directNativeEntry, %function
zelk_directNativeEntry:
        str     ip, [sp, #-4]               @ the thunk's data, parked below sp
        SAVE_JAVA_REGISTERS
        ldr     r4, =Zelk_nativeCallStateAdr
        add     r5, ip, #NCR_AREA_SIZE
        str     r5, [r4]
        ldr     ip, [sp, #-4]
        ldr     r4, [ip]                    @ the function
        ldr     r5, [ip, #4]                @ its stack argument words
        mov     r6, sp                      @ where the caller put them
        sub     sp, sp, r5, lsl #2
        bic     sp, sp, #7
        mov     r7, #0
1:      cmp     r7, r5
        ldrlt   r8, [r6, r7, lsl #2]
        strlt   r8, [sp, r7, lsl #2]
        addlt   r7, r7, #1
        blt     1b
        blx     r4
        RETURN_TO_JAVA
        .size zelk_directNativeEntry, . - zelk_directNativeEntry

@ Calls the direct native in ip with r0-r3 as compiled code does: state saved, sp aligned.
        .global zelk_callDirectNative
        .type zelk_callDirectNative, %function
zelk_callDirectNative:
        str     ip, [sp, #-4]               @ the native, parked below sp
        SAVE_JAVA_REGISTERS
        ldr     r4, =Zelk_nativeCallStateAdr
        add     r5, ip, #NCR_AREA_SIZE
        str     r5, [r4]
        ldr     r4, [sp, #-4]
        bic     sp, sp, #7
        blx     r4
        RETURN_TO_JAVA
        .size zelk_callDirectNative, . - zelk_callDirectNative

@ uint64_t zelk_callJava(code, argument, limit): Java from C++ with fp 0 ending the frames.
        .global zelk_callJava
        .type zelk_callJava, %function
zelk_callJava:
        push    {r4-r11, lr}
        mov     ip, r0
        mov     r0, r1
        mov     sl, r2
        mov     fp, #0
        blx     ip
        pop     {r4-r11, pc}
        .size zelk_callJava, . - zelk_callJava

@ uint32_t zelk_callJavaCatching4Asm(code, args, catcher, limit): as zelk_callJava with the
@ four argument words r0-r3 loaded from args[0..3] and the caller's registers kept in the
@ catcher; 0 after a normal return (result in the catcher), or the exception when
@ zelk_resumeCatcher comes back here.
        .global zelk_callJavaCatching4Asm
        .type zelk_callJavaCatching4Asm, %function
zelk_callJavaCatching4Asm:
        stmia   r2, {r4-r11, sp, lr}
        mov     r4, r2
        mov     ip, r0
        mov     sl, r3
        mov     fp, #0
        ldmia   r1, {r0-r3}
        blx     ip
        str     r0, [r4, #CATCHER_RESULT]
        str     r1, [r4, #CATCHER_RESULT + 4]
        ldmia   r4, {r4-r11, sp, lr}
        mov     r0, #0
        bx      lr
        .size zelk_callJavaCatching4Asm, . - zelk_callJavaCatching4Asm

@ uint32_t zelk_callOnStack(fn, argument, sp): fn(argument) run with sp as its stack pointer
@ (8-aligned, below everything live there); back on the caller's stack afterwards.
        .global zelk_callOnStack
        .type zelk_callOnStack, %function
zelk_callOnStack:
        push    {r4, lr}
        mov     r4, sp
        mov     sp, r2
        mov     ip, r0
        mov     r0, r1
        blx     ip
        mov     sp, r4
        pop     {r4, pc}
        .size zelk_callOnStack, . - zelk_callOnStack

@ void zelk_resumeCatcher(catcher, exception)
        .global zelk_resumeCatcher
        .type zelk_resumeCatcher, %function
zelk_resumeCatcher:
        mov     ip, r0
        mov     r0, r1
        ldmia   ip, {r4-r11, sp, lr}
        bx      lr
        .size zelk_resumeCatcher, . - zelk_resumeCatcher

@ void zelk_resumeAt(const uint32_t state[11]): r4-r9, fp, sp, pc, r0, sl; enters a handler.
        .global zelk_resumeAt
        .type zelk_resumeAt, %function
zelk_resumeAt:
        mov     ip, r0
        ldr     r0, [ip, #RESUME_R0]
        ldr     sl, [ip, #RESUME_SL]
        ldr     lr, [ip, #RESUME_PC]
        ldmia   ip, {r4-r9, fp, sp}
        bx      lr
        .size zelk_resumeAt, . - zelk_resumeAt

@ The generic entry of every stub native, reached from the native's generated stub with ip at
@ the stub's data (the function, the number of argument words, and a mask with bit i set when
@ argument word i holds a reference) and r0-r3 the first argument words. The Java caller's
@ registers go into the current record, so the collector walks the caller's frames from its
@ call site and updates them there; the argument block (r0-r3 pushed right below the words the
@ caller passed on the stack) and the pending-exception word below it are registered as
@ native-call state entries, so a native that allocates reads moved references from the block.
@ The stub frame (frame word, r4-r9, fp, lr) lies below the pending word. The native takes no
@ arguments and reads the block through Zelk_nativeArgs, which is restored afterwards; it runs
@ on the VM thread's native stack when there is one and it is free. Afterwards the registers
@ are reloaded from the record (as the direct natives' entry does) and the native's result is
@ returned, or the pending exception thrown at the call site.
        .global zelk_nativeStub
        .type zelk_nativeStub, %function
zelk_nativeStub:
        str     ip, [sp, #-4]               @ the stub's data, parked below sp
        SAVE_JAVA_REGISTERS
        ldr     ip, [sp, #-4]
        push    {r0-r3}                     @ argument words 0-3 (the block)
        mov     r0, #0
        push    {r0}                        @ the pending-exception word
        mov     r0, #STUB_FRAME_WORD
        push    {r4-r9, fp, r0, lr}
        add     fp, sp, #STUB_SAVED_BYTES   @ fp: the pending word, fp + 4: the block
        mov     r4, ip
        ldr     r0, =Zelk_currentRecord     @ the native-call state top: just above the area
        ldr     r0, [r0]
        add     r0, r0, #NCR_AREA_SIZE
        ldr     r1, =Zelk_nativeCallStateAdr
        str     r0, [r1]
        ldr     r5, =Zelk_nativeArgs
        ldr     r6, [r5]
        add     r0, fp, #4
        str     r0, [r5]
        mov     r7, sp
        bic     sp, sp, #7
        mov     r0, fp
        add     r1, fp, #4
        ldr     r2, [r4, #8]
        bl      zelk_registerStubReferences
        mov     r0, r7
        bl      zelk_enterNativeStack       @ r0 = where the native runs
        mov     sp, r0
        ldr     ip, =Zelk_stackLimit
        ldr     sl, [ip]
        ldr     ip, [r4]
        blx     ip
        mov     r8, r0
        mov     r9, r1
        bl      zelk_leaveNativeStack
        mov     sp, r7
        str     r6, [r5]
        ldr     r2, [fp]                    @ the pending exception (kept up to date)
        mov     r0, r8
        mov     r1, r9
        ldr     ip, =Zelk_currentRecord     @ the entries go; the caller's registers return
        ldr     ip, [ip]
        add     r3, ip, #NCR_AREA_SIZE
        ldr     lr, =Zelk_nativeCallStateAdr
        str     r3, [lr]
        ldmia   ip, {r4-r9, fp, sp, lr}
        ldr     ip, =Zelk_stackLimit
        ldr     sl, [ip]
        cmp     r2, #0
        bxeq    lr
        mov     r0, r2
        b       throwPendingException
        .size zelk_nativeStub, . - zelk_nativeStub

@ r0 the pending exception of a stub, lr the stub's return address: thrown there.
        .global throwPendingException
        .type throwPendingException, %function
throwPendingException:
        b       throwException
        .size throwPendingException, . - throwPendingException

@ Copies and clears for compiled code and the allocator (byte counts, any alignment): in
@ words where source and destination share their alignment, in halfwords where they share
@ it, else in bytes. r0 source, r1 destination, r2 bytes; r0-r3 are lost.
        .global copyForward
        .type copyForward, %function
copyForward:
        eor     r3, r0, r1
        tst     r3, #1
        bne     3f
        tst     r3, #2
        bne     2f
1:      tst     r0, #3                      @ bytes up to the word boundary
        beq     4f
        subs    r2, r2, #1
        bxmi    lr
        ldrb    r3, [r0], #1
        strb    r3, [r1], #1
        b       1b
4:      subs    r2, r2, #4
        ldrpl   r3, [r0], #4
        strpl   r3, [r1], #4
        bpl     4b
        add     r2, r2, #4
        b       3f
2:      tst     r0, #1                      @ a byte up to the halfword boundary
        beq     5f
        subs    r2, r2, #1
        bxmi    lr
        ldrb    r3, [r0], #1
        strb    r3, [r1], #1
5:      subs    r2, r2, #2
        ldrhpl  r3, [r0], #2
        strhpl  r3, [r1], #2
        bpl     5b
        add     r2, r2, #2
3:      subs    r2, r2, #1
        ldrbpl  r3, [r0], #1
        strbpl  r3, [r1], #1
        bpl     3b
        bx      lr
        .size copyForward, . - copyForward

@ As copyForward from the ends down, for a destination above an overlapping source.
        .global copyBackward
        .type copyBackward, %function
copyBackward:
        add     r0, r0, r2
        add     r1, r1, r2
        eor     r3, r0, r1
        tst     r3, #1
        bne     3f
        tst     r3, #2
        bne     2f
1:      tst     r0, #3
        beq     4f
        subs    r2, r2, #1
        bxmi    lr
        ldrb    r3, [r0, #-1]!
        strb    r3, [r1, #-1]!
        b       1b
4:      subs    r2, r2, #4
        ldrpl   r3, [r0, #-4]!
        strpl   r3, [r1, #-4]!
        bpl     4b
        add     r2, r2, #4
        b       3f
2:      tst     r0, #1
        beq     5f
        subs    r2, r2, #1
        bxmi    lr
        ldrb    r3, [r0, #-1]!
        strb    r3, [r1, #-1]!
5:      subs    r2, r2, #2
        ldrhpl  r3, [r0, #-2]!
        strhpl  r3, [r1, #-2]!
        bpl     5b
        add     r2, r2, #2
3:      subs    r2, r2, #1
        ldrbpl  r3, [r0, #-1]!
        strbpl  r3, [r1, #-1]!
        bpl     3b
        bx      lr
        .size copyBackward, . - copyBackward

@ System.arraycopy for compiled code (Java convention: r0 source, r1 its position, r2
@ destination, r3 its position, [sp] the length). Arrays of one class with both ranges inside
@ are copied here, with no native-call record: nothing here collects, throws or switches
@ threads. Everything else (null, not arrays, classes that differ, a range outside) takes the
@ library's native through the direct native entry, which throws exactly as it does.
        .weak Java_java_lang_System_arraycopy     @ absent from runtime tests without natives
        .global copyArray
        .type copyArray, %function
copyArray:
        cmp     r0, #0
        cmpne   r2, #0
        beq     9f
        stmdb   sp!, {r4, r5}
        ldr     ip, [r0, #OBJ_DISPATCH]
        ldr     r4, [r2, #OBJ_DISPATCH]
        ldr     r5, [sp, #8]                @ the length
        cmp     ip, r4
        bne     8f
        ldr     r4, [ip, #DT_SIZE_WORD]
        tst     r4, #0x80000000             @ an array's size word
        beq     8f
        orr     ip, r1, r3
        orrs    ip, ip, r5
        bmi     8f                          @ a negative position or length
        ldr     ip, [r0, #ARRAY_LENGTH]
        sub     ip, ip, r5
        cmp     r1, ip
        bgt     8f
        ldr     ip, [r2, #ARRAY_LENGTH]
        sub     ip, ip, r5
        cmp     r3, ip
        bgt     8f
        and     r4, r4, #3                  @ the element shift
        add     r0, r0, #ARRAY_DATA
        add     r0, r0, r1, lsl r4
        add     r1, r2, #ARRAY_DATA
        add     r1, r1, r3, lsl r4
        mov     r2, r5, lsl r4
        ldmia   sp!, {r4, r5}
        cmp     r1, r0
        bls     copyForward
        add     r3, r0, r2
        cmp     r1, r3
        bhs     copyForward
        b       copyBackward
8:      ldmia   sp!, {r4, r5}
9:      adr     ip, 7f
        b       zelk_directNativeEntry
7:      .word   Java_java_lang_System_arraycopy, 1
        .size copyArray, . - copyArray

        .global clearWords
        .type clearWords, %function
clearWords:
        mov     r2, #0
1:      subs    r1, r1, #4
        strpl   r2, [r0], #4
        bpl     1b
        bx      lr
        .size clearWords, . - clearWords
        .ltorg
        .section .note.GNU-stack,"",%progbits
