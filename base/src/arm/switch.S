@ The green-thread context switch and the first and last code of a Java thread's stack.
@ A context record is ten words pushed on the outgoing thread's own stack, from the lowest
@ address: r4-r9, the stack-limit register sl, fp, ip and the return address.
        .syntax unified
        .arm
        .text

@ void zelk_switchContext(Addr* save, Addr resume)
@ Pushes the context record, stores its address into *save, and resumes the record at resume.
        .global zelk_switchContext
        .type zelk_switchContext, %function
zelk_switchContext:
        push    {r4-r9, sl, fp, ip, lr}
        str     sp, [r0]
        mov     sp, r1
        pop     {r4-r9, sl, fp, ip, lr}
        bx      lr
        .size zelk_switchContext, . - zelk_switchContext

@ The return address of a new thread's first context record. The stack holds nothing else,
@ so the run method's frame is the first of the thread (caller fp 0) and the stack can move.
        .global zelk_threadStart
        .type zelk_threadStart, %function
zelk_threadStart:
        bl      zelk_threadPrepare          @ r0 = run code, r1 = the Thread object
        mov     ip, r0
        mov     r0, r1
        mov     fp, #0
        ldr     r2, =Zelk_stackLimit
        ldr     sl, [r2]
        blx     ip
        bl      zelk_threadFinish           @ never returns
        .size zelk_threadStart, . - zelk_threadStart

@ Where an exception that left the run method lands: r0 the exception, sp the stack top.
        .global zelk_threadUncaughtPad
        .type zelk_threadUncaughtPad, %function
zelk_threadUncaughtPad:
        bl      zelk_threadUncaught         @ never returns
        .size zelk_threadUncaughtPad, . - zelk_threadUncaughtPad
        .ltorg
        .section .note.GNU-stack,"",%progbits
