@ The copy into two places on the device (pixel_copy.h): where the three pointers share their
@ word alignment, eight words are loaded once and stored to both places each step, so the
@ rows cost what one copy costs; the rest goes a pixel at a time.
@ void wce_copyPixelsTwice(const uint16_t* from, uint16_t* a, uint16_t* b, size_t count)
@ r0 = from, r1 = a, r2 = b, r3 = count of pixels.
        .syntax unified
        .arm
        .text
        .align  2
        .global wce_copyPixelsTwice
        .type   wce_copyPixelsTwice, %function
wce_copyPixelsTwice:
        push    {r4-r10, lr}
        and     r4, r0, #3
        and     r5, r1, #3
        and     r6, r2, #3
        cmp     r4, r5
        cmpeq   r4, r6
        bne     .Lpixels                @ alignments differ: a pixel at a time
        cmp     r4, #0
        beq     .Lwords
        cmp     r3, #0                  @ one pixel brings all three to a word boundary
        beq     .Ldone
        ldrh    r4, [r0], #2
        strh    r4, [r1], #2
        strh    r4, [r2], #2
        sub     r3, r3, #1
.Lwords:
        subs    r3, r3, #16             @ sixteen pixels, eight words, a step
        blt     .Lrest
.Lblock:
        pld     [r0, #64]
        ldmia   r0!, {r4-r10, ip}
        stmia   r1!, {r4-r10, ip}
        stmia   r2!, {r4-r10, ip}
        subs    r3, r3, #16
        bge     .Lblock
.Lrest:
        add     r3, r3, #16
.Lpixels:
        subs    r3, r3, #1
        blt     .Ldone
        ldrh    r4, [r0], #2
        strh    r4, [r1], #2
        strh    r4, [r2], #2
        b       .Lpixels
.Ldone:
        pop     {r4-r10, pc}
        .size   wce_copyPixelsTwice, .-wce_copyPixelsTwice
        .section .note.GNU-stack,"",%progbits
