@ Assembly side of the code generator's test runtime: the trampoline into compiled code, the
@ entry glue that records r4-r9, sl, fp, sp and lr before any C code runs (so the unwinder and
@ the object mover can walk and update the compiled frames), the interface lookup, and the
@ transfer to an exception handler.
        .arm
        .syntax unified
        .text

@ The record every entry fills: r4-r11 (8 words), sp, lr.
        .bss
        .balign 4
        .global zelk_saved
zelk_saved:
        .space 40
        .text

@ int64 zelk_enter(unsigned code, const int *words, int count, unsigned limit)
@ Calls compiled code with the argument words (the fifth and later at [sp] upward) with
@ fp = 0 (end of the compiled frames) and sl = limit; returns r0:r1.
        .global zelk_enter
zelk_enter:
        stmdb   sp!, {r4-r11, lr}
        mov     r4, r0                  @ code
        mov     r5, r1                  @ words
        mov     r6, r2                  @ count
        mov     sl, r3
        mov     r7, sp                  @ the stack to return to
        sub     r8, r6, #4
        cmp     r8, #0
        movlt   r8, #0
        sub     sp, sp, r8, lsl #2
        bic     sp, sp, #7
        mov     r9, #0
1:      cmp     r9, r8
        bge     2f
        add     r0, r9, #4
        ldr     r0, [r5, r0, lsl #2]
        str     r0, [sp, r9, lsl #2]
        add     r9, r9, #1
        b       1b
2:      ldr     r0, [r5]
        ldr     r1, [r5, #4]
        ldr     r2, [r5, #8]
        ldr     r3, [r5, #12]
        ldr     ip, =zelk_entry_sp
        str     r7, [ip]
        mov     fp, #0
        mov     lr, pc
        mov     pc, r4
        ldr     ip, =zelk_entry_sp
        ldr     sp, [ip]
        ldmia   sp!, {r4-r11, pc}

        .bss
        .balign 4
        .global zelk_entry_sp
zelk_entry_sp:
        .space 4
        .text

@ Glue of an entry into C: records the caller's registers, calls the C function with r0-r3,
@ then reloads r4-r9 (the mover may have updated them) and returns.
        .macro ENTRY name, cfunc
        .global zelk_\name
zelk_\name:
        ldr     ip, =zelk_saved
        stmia   ip, {r4-r11}
        str     sp, [ip, #32]
        str     lr, [ip, #36]
        mov     r4, sp
        bic     sp, sp, #7
        bl      \cfunc
        mov     sp, r4
        ldr     ip, =zelk_saved
        ldmia   ip, {r4-r9}
        ldr     lr, [ip, #36]
        mov     pc, lr
        .endm

@ The same for entries that must keep r0-r3 (the yield point).
        .macro KEEP_ENTRY name, cfunc
        .global zelk_\name
zelk_\name:
        ldr     ip, =zelk_saved
        stmia   ip, {r4-r11}
        str     sp, [ip, #32]
        str     lr, [ip, #36]
        stmdb   sp!, {r0-r3}
        mov     r4, sp
        bic     sp, sp, #7
        bl      \cfunc
        mov     sp, r4
        ldmia   sp!, {r0-r3}
        ldr     ip, =zelk_saved
        ldmia   ip, {r4-r9}
        ldr     lr, [ip, #36]
        mov     pc, lr
        .endm

        ENTRY throwNullPointer, rt_throwNullPointer
        ENTRY indexOutOfBounds, rt_throwIndexOutOfBounds
@ A null array when the flags are Z set and C clear (the CMN of the check that folds the null
@ check into the bounds check; a compare that finds two values equal also sets C), else the
@ failed bounds check, as on the device; lr stays the call site.
        .global zelk_throwIndexOutOfBounds
zelk_throwIndexOutOfBounds:
        bne     zelk_indexOutOfBounds
        bcc     zelk_throwNullPointer
        b       zelk_indexOutOfBounds
        ENTRY throwDivideByZero, rt_throwDivideByZero
        ENTRY throwIncompatibleClassChange, rt_throwIncompatibleClassChange
        ENTRY throwClassCast, rt_throwClassCast
        ENTRY throwNoClassDef, rt_throwNoClassDef
        ENTRY checkStackLimit, rt_checkStackLimit
        ENTRY checkStackLimitFor, rt_checkStackLimit
        ENTRY monitorEnter, rt_monitorEnter
        ENTRY monitorExit, rt_monitorExit
        ENTRY initializeClass, rt_initializeClass
@ The yield point's entry. ip holds the word the yield point read through lr, which must be
@ the raised slice flag (a yield point reading through a stale lr reads something else); it
@ returns as the device's entry does, with lr holding the flag's address.
        .global zelk_checkTimeSlice
zelk_checkTimeSlice:
        stmdb   sp!, {r0}
        ldr     r0, =zelk_time_slice_flag
        ldr     r0, [r0]
        cmp     ip, r0
        ldmia   sp!, {r0}
        bne     1f
        ldr     ip, =zelk_saved
        stmia   ip, {r4-r11}
        str     sp, [ip, #32]
        str     lr, [ip, #36]
        stmdb   sp!, {r0-r3}
        mov     r4, sp
        bic     sp, sp, #7
        bl      rt_checkTimeSlice
        mov     sp, r4
        ldmia   sp!, {r0-r3}
        ldr     ip, =zelk_saved
        ldmia   ip, {r4-r9}
        ldr     ip, [ip, #36]
        ldr     lr, =zelk_time_slice_flag
        mov     pc, ip
1:      bic     sp, sp, #7
        bl      rt_badYield
        ENTRY throwException, rt_throwException
        ENTRY allocateObject, rt_allocateObject
        ENTRY allocateArray, rt_allocateArray
        ENTRY allocateMultiArray, rt_allocateMultiArray
        ENTRY isInstanceOf, rt_isInstanceOf
        ENTRY checkCast, rt_checkCast
        ENTRY checkArrayStore, rt_checkArrayStore
        ENTRY intDivide, rt_intDivide
        ENTRY intRemainder, rt_intRemainder
        ENTRY longAdd, rt_longAdd
        ENTRY longSubtract, rt_longSubtract
        ENTRY longMultiply, rt_longMultiply
        ENTRY longDivide, rt_longDivide
        ENTRY longRemainder, rt_longRemainder
        ENTRY longAnd, rt_longAnd
        ENTRY longOr, rt_longOr
        ENTRY longXor, rt_longXor
        ENTRY longNegate, rt_longNegate
        ENTRY longShiftLeft, rt_longShiftLeft
        ENTRY longShiftRight, rt_longShiftRight
        ENTRY longUnsignedShiftRight, rt_longUnsignedShiftRight
        ENTRY longCompare, rt_longCompare
        ENTRY floatAdd, rt_floatAdd
        ENTRY floatSubtract, rt_floatSubtract
        ENTRY floatMultiply, rt_floatMultiply
        ENTRY floatDivide, rt_floatDivide
        ENTRY floatRemainder, rt_floatRemainder
        ENTRY floatNegate, rt_floatNegate
        ENTRY intToFloat, rt_intToFloat
        ENTRY longToFloat, rt_longToFloat
        ENTRY floatToInt, rt_floatToInt
        ENTRY floatToLong, rt_floatToLong
        ENTRY floatCompareL, rt_floatCompareL
        ENTRY floatCompareG, rt_floatCompareG
        ENTRY doubleAdd, rt_doubleAdd
        ENTRY doubleSubtract, rt_doubleSubtract
        ENTRY doubleMultiply, rt_doubleMultiply
        ENTRY doubleDivide, rt_doubleDivide
        ENTRY doubleRemainder, rt_doubleRemainder
        ENTRY doubleNegate, rt_doubleNegate
        ENTRY intToDouble, rt_intToDouble
        ENTRY longToDouble, rt_longToDouble
        ENTRY floatToDouble, rt_floatToDouble
        ENTRY doubleToInt, rt_doubleToInt
        ENTRY doubleToLong, rt_doubleToLong
        ENTRY doubleToFloat, rt_doubleToFloat
        ENTRY doubleCompareL, rt_doubleCompareL
        ENTRY doubleCompareG, rt_doubleCompareG
        ENTRY saveNativeCallState, rt_unsupported
        ENTRY copyArray, rt_copyArray
        ENTRY libraryMethod, rt_libraryMethod

@ ip the receiver's first interface block (0 for none; not the one wanted), r3 the interface
@ record: returns the receiver's block for it in ip and keeps r0-r3.
        .global zelk_lookupInterfaceBeyondFirst
zelk_lookupInterfaceBeyondFirst:
        cmp     ip, #0
        beq     zelk_throwIncompatibleClassChange
        stmdb   sp!, {r1}
1:      ldr     ip, [ip, #4]
        cmp     ip, #0
        beq     2f
        ldr     r1, [ip]
        cmp     r1, r3
        bne     1b
        ldmia   sp!, {r1}
        mov     pc, lr
2:      ldmia   sp!, {r1}
        b       zelk_throwIncompatibleClassChange

@ r0 code, r1 argument: calls code with the argument in r0 (the image's calls of code at an
@ address; the test programs make none, but every entry needs a target).
        .global zelk_callFunction
zelk_callFunction:
        mov     ip, r0
        mov     r0, r1
        mov     pc, ip

@ A library constructor: the tests' library classes keep no state of their own.
        .global zelk_libraryConstructor
zelk_libraryConstructor:
        mov     pc, lr

@ Receiver in r0, interface record in ip: returns the receiver's interface block in ip and
@ keeps r0-r3. A class without the block raises the incompatible-class-change error.
        .global zelk_lookupInterfaceMethod
zelk_lookupInterfaceMethod:
        stmdb   sp!, {r0, r1}
        ldr     r0, [r0]
        ldr     r0, [r0, #4]
1:      cmp     r0, #0
        beq     2f
        ldr     r1, [r0]
        cmp     r1, ip
        beq     3f
        ldr     r0, [r0, #4]
        b       1b
3:      mov     ip, r0
        ldmia   sp!, {r0, r1}
        mov     pc, lr
2:      ldmia   sp!, {r0, r1}
        b       zelk_throwIncompatibleClassChange

@ zelk_transfer(handler, exception, regs): r4-r9 from regs[0..5], fp = regs[6], sp = regs[7],
@ r0 = exception, then jumps to the handler.
        .global zelk_transfer
zelk_transfer:
        mov     ip, r0
        mov     r0, r1
        ldr     fp, [r2, #24]
        ldr     sp, [r2, #28]
        ldmia   r2, {r4-r9}
        mov     pc, ip
        .ltorg
