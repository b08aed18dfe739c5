@ Static initialisers and start methods written by hand in the compiled-code convention for
@ the VM start tests. Each method ends in a label <name>End so that its code size is known.
        .syntax unified
        .arm
        .text

        .macro PROLOGUE
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        .endm

        .macro EPILOGUE
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}
        .endm

@ Static initialiser: logs 'A', then locks and unlocks the image object in vs_lockTarget
@ (its lock lives in the lock table).
        .global vs_clinitA, vs_clinitAEnd
vs_clinitA:
        PROLOGUE
        mov     r0, #'A'
        ldr     ip, =vs_log
        bl      zelk_callDirectNative
        ldr     r0, =vs_lockTarget
        ldr     r0, [r0]
        bl      monitorEnter
        ldr     r0, =vs_lockTarget
        ldr     r0, [r0]
        bl      monitorExit
        EPILOGUE
        .ltorg
vs_clinitAEnd:

@ Static initialiser: logs 'B'.
        .global vs_clinitB, vs_clinitBEnd
vs_clinitB:
        PROLOGUE
        mov     r0, #'B'
        ldr     ip, =vs_log
        bl      zelk_callDirectNative
        EPILOGUE
        .ltorg
vs_clinitBEnd:

@ Static initialiser: makes garbage and runs a compacting collection (vs_collect) while the
@ main task's thread stands in it; its call sites are described by vs_clinitGcMaps.
        .global vs_clinitGc, vs_clinitGcEnd
vs_clinitGc:
        PROLOGUE
vs_clinitGcChecked:
        mov     r0, #'G'
        ldr     ip, =vs_log
        bl      zelk_callDirectNative
vs_clinitGcLogged:
        ldr     ip, =vs_collect
        bl      zelk_callDirectNative
vs_clinitGcCollected:
        EPILOGUE
        .ltorg
vs_clinitGcEnd:

@ static void main(String[] args): prints through the console native, then exits.
        .global vs_main, vs_mainEnd
vs_main:
        PROLOGUE
        ldr     ip, =vs_printArguments
        bl      zelk_callDirectNative
        ldr     ip, =vs_exit
        bl      zelk_callDirectNative
        EPILOGUE
        .ltorg
vs_mainEnd:

@ static void main(String[] args) of a start class that throws: calls fail().
        .global vs_mainThrows, vs_mainThrowsEnd
vs_mainThrows:
        PROLOGUE
        bl      vs_fail
        EPILOGUE
        .ltorg
vs_mainThrowsEnd:

@ static void fail(): a native throws a RuntimeException.
        .global vs_fail, vs_failEnd
vs_fail:
        PROLOGUE
        ldr     ip, =vs_throw
        bl      zelk_callDirectNative
        EPILOGUE
        .ltorg
vs_failEnd:

@ vs_call3(words): jumps to words[0] with r0-r2 = words[1..3] (C++ calls Java with three
@ arguments through it).
        .global vs_call3
vs_call3:
        ldr     ip, [r0]
        ldr     r2, [r0, #12]
        ldr     r1, [r0, #8]
        ldr     r0, [r0, #4]
        bx      ip

@ int vs_callNative2(native, a, b): the direct native's result, or the exception it threw.
        .global vs_callNative2, vs_callNativeCall
vs_callNative2:
        ldr     ip, =vs_callTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
        mov     ip, r0
        mov     r0, r1
        mov     r1, r2
vs_callNativeCall:
        bl      zelk_callDirectNative
vs_callNativeAfter:
vs_callNativeHandler:
        sub     sp, fp, #12
        pop     {fp, ip, pc}
        .ltorg
        .word   vs_callTable + 1
vs_callTable:
        .word   vs_callNativeCall, vs_callNativeAfter, vs_callNativeHandler, 0
        .word   0

@ static Class ask(): calls probe(), which asks for its caller's class.
        .global vs_ask, vs_askEnd
vs_ask:
        PROLOGUE
        bl      vs_probe
        EPILOGUE
        .ltorg
vs_askEnd:

        .global vs_probe, vs_probeEnd
vs_probe:
        PROLOGUE
        ldr     ip, =Java_com_zelk_system_VMRuntime_callerClass
        bl      zelk_callDirectNative
        EPILOGUE
        .ltorg
vs_probeEnd:

@ The no-argument constructor of app.Point: x (field 12) = 42.
        .global vs_ctor
vs_ctor:
        PROLOGUE
        mov     r1, #42
        str     r1, [r0, #12]
        EPILOGUE

        .section .rodata
        .align 2
        .global vs_clinitGcMaps
vs_clinitGcMaps:
        .word   vs_clinitGc
        .word   0
        .word   vs_clinitGcEnd - vs_clinitGc
        .word   3
        .word   1
        .word   (vs_clinitGcChecked - vs_clinitGc) / 4
        .word   (vs_clinitGcLogged - vs_clinitGc) / 4
        .word   (vs_clinitGcCollected - vs_clinitGc) / 4

        .data
        .align 2
        .global vs_lockTarget
vs_lockTarget:
        .word   0
        .section .note.GNU-stack,"",%progbits
