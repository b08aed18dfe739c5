@ Thread.run of a task's main thread, in the compiled-code convention: asks zelk_taskNext
@ (a direct native) for the next code and its argument word - the image's static
@ initialisers in class-number order, then the start method with the argument array - and
@ calls each until it gets 0. Its call sites keep no reference in a register or slot, as the
@ stack-map table behind it says; an exception leaving a call ends the thread through the
@ thread trampoline, which reports it.
        .syntax unified
        .arm
        .text

        .global zelk_taskRun
        .type zelk_taskRun, %function
zelk_taskRun:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
zelk_taskRunChecked:
1:      ldr     ip, =zelk_taskNext
        bl      zelk_callDirectNative
zelk_taskRunGotNext:
        cmp     r0, #0
        beq     2f
        mov     ip, r0
        mov     r0, r1
        blx     ip
zelk_taskRunCalled:
        b       1b
2:      sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}
        .ltorg
zelk_taskRunEnd:
        .size zelk_taskRun, . - zelk_taskRun

@ The stack-map table of zelk_taskRun: code start, no next table, code size, three call
@ sites in return-address order, longest map one word; every map is empty (inline 0).
        .section .rodata
        .align 2
        .global zelk_taskRunMaps
zelk_taskRunMaps:
        .word   zelk_taskRun
        .word   0
        .word   zelk_taskRunEnd - zelk_taskRun
        .word   3
        .word   1
        .word   (zelk_taskRunChecked - zelk_taskRun) / 4
        .word   (zelk_taskRunGotNext - zelk_taskRun) / 4
        .word   (zelk_taskRunCalled - zelk_taskRun) / 4
        .section .note.GNU-stack,"",%progbits
