@ Copying whole granules down the heap on the device: the compactor moves runs of blocks a
@ few granules long, where a library memmove spends more on its set-up than on the copy.
@ zelk_copyGranulesDown(to, from, size): size a non-zero multiple of 32, both addresses
@ 32-byte aligned, to below from or equal. Each granule is loaded whole before it is stored,
@ and the destination trails the source by at least one granule, so an overlap is safe.
        .syntax unified
        .arm
        .text

        .global zelk_copyGranulesDown
        .type zelk_copyGranulesDown, %function
zelk_copyGranulesDown:
        push    {r4-r10}
1:      ldmia   r1!, {r3-r10}
        stmia   r0!, {r3-r10}
        subs    r2, r2, #32
        bhi     1b
        pop     {r4-r10}
        bx      lr
        .size zelk_copyGranulesDown, .-zelk_copyGranulesDown

        .section .note.GNU-stack,"",%progbits
