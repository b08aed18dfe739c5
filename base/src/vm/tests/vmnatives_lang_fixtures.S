@ Calls a direct native the way compiled code does, with up to five argument words: r0-r3
@ and the fifth word on the stack. The native's result comes back in r0 (r1), or the
@ exception it threw when the handler of the call site takes it.
        .syntax unified
        .arm
        .text

@ nl_callNative5(words): calls words[0] with the argument words words[1..5]; nl_threw says
@ which way the call ended (0 returned, 1 threw).
        .global nl_callNative5, nl_callNativeCall, nl_threw
nl_callNative5:
        ldr     ip, =nl_callTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
        bic     sp, sp, #7
        sub     sp, sp, #8
        ldr     ip, [r0, #20]
        str     ip, [sp]
        ldr     ip, [r0]
        ldr     r3, [r0, #16]
        ldr     r2, [r0, #12]
        ldr     r1, [r0, #8]
        ldr     r0, [r0, #4]
nl_callNativeCall:
        bl      zelk_callDirectNative
nl_callNativeAfter:
        ldr     ip, =nl_threw
        mov     r2, #0
        str     r2, [ip]
        b       1f
nl_callNativeHandler:
        ldr     ip, =nl_threw
        mov     r2, #1
        str     r2, [ip]
1:      sub     sp, fp, #12
        pop     {fp, ip, pc}
        .ltorg
        .word   nl_callTable + 1
nl_callTable:
        .word   nl_callNativeCall, nl_callNativeAfter, nl_callNativeHandler, 0
        .word   0

@ nl_callJava5(words): calls the compiled Java method at words[0] with the argument words
@ words[1..5] (receiver first for an instance method), the way compiled code calls it;
@ nl_threw says which way the call ended.
        .global nl_callJava5
nl_callJava5:
        ldr     ip, =nl_javaCallTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
        bic     sp, sp, #7
        sub     sp, sp, #8
        ldr     ip, [r0, #20]
        str     ip, [sp]
        ldr     ip, [r0]
        ldr     r3, [r0, #16]
        ldr     r2, [r0, #12]
        ldr     r1, [r0, #8]
        ldr     r0, [r0, #4]
nl_callJavaCall:
        blx     ip
nl_callJavaAfter:
        ldr     ip, =nl_threw
        mov     r2, #0
        str     r2, [ip]
        b       1f
nl_callJavaHandler:
        ldr     ip, =nl_threw
        mov     r2, #1
        str     r2, [ip]
1:      sub     sp, fp, #12
        pop     {fp, ip, pc}
        .ltorg
        .word   nl_javaCallTable + 1
nl_javaCallTable:
        .word   nl_callJavaCall, nl_callJavaAfter, nl_callJavaHandler, 0
        .word   0
        .data
        .align 2
nl_threw:
        .word   0
        .section .note.GNU-stack,"",%progbits
