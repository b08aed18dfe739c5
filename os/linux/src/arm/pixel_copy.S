@ The copy into two places on the device (pixel_copy.h): where the three pointers share their
@ word alignment, eight words are loaded once and stored to both places, four times a step
@ (fewer loop instructions than a plain copy spends), so the rows cost less than one memcpy;
@ the rest goes sixteen pixels, then a pixel, at a time. The search for the first
@ difference of two rows compares eight words of each a step where both share their word
@ alignment, and finds the pixel inside the step that differs one pixel at a time; the search
@ for the last difference does the same from the rows' ends backwards.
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
        subs    r3, r3, #64             @ sixty-four pixels, four loads of eight words, a step
        blt     .Lfewer
.Lblock:
        pld     [r0, #128]
        ldmia   r0!, {r4-r10, ip}
        stmia   r1!, {r4-r10, ip}
        stmia   r2!, {r4-r10, ip}
        ldmia   r0!, {r4-r10, ip}
        stmia   r1!, {r4-r10, ip}
        stmia   r2!, {r4-r10, ip}
        pld     [r0, #128]
        ldmia   r0!, {r4-r10, ip}
        stmia   r1!, {r4-r10, ip}
        stmia   r2!, {r4-r10, ip}
        ldmia   r0!, {r4-r10, ip}
        stmia   r1!, {r4-r10, ip}
        stmia   r2!, {r4-r10, ip}
        subs    r3, r3, #64
        bge     .Lblock
.Lfewer:
        adds    r3, r3, #48             @ then sixteen pixels, eight words, a step
        blt     .Lrest
.Lsixteens:
        ldmia   r0!, {r4-r10, ip}
        stmia   r1!, {r4-r10, ip}
        stmia   r2!, {r4-r10, ip}
        subs    r3, r3, #16
        bge     .Lsixteens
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

@ size_t wce_firstDifferentPixel(const uint16_t* a, const uint16_t* b, size_t count)
@ r0 = a, r1 = b, r2 = count of pixels; returns the index of the first pixel that differs, or
@ count. ip keeps the start of a for the index.
        .align  2
        .global wce_firstDifferentPixel
        .type   wce_firstDifferentPixel, %function
wce_firstDifferentPixel:
        push    {r4-r10, lr}
        mov     ip, r0
        and     r3, r0, #3
        and     r4, r1, #3
        cmp     r3, r4
        bne     .Lone                   @ alignments differ: a pixel at a time
        cmp     r3, #0
        beq     .Lsixteen
        cmp     r2, #0                  @ one pixel brings both to a word boundary
        beq     .Lfound
        ldrh    r3, [r0]
        ldrh    r4, [r1]
        cmp     r3, r4
        bne     .Lfound
        add     r0, r0, #2
        add     r1, r1, #2
        sub     r2, r2, #1
.Lsixteen:
        subs    r2, r2, #16             @ sixteen pixels, eight words of each row, a step
        blt     .Lfew
.Lstep:
        ldmia   r0!, {r3-r6}
        ldmia   r1!, {r7-r10}
        eor     r3, r3, r7
        eor     r4, r4, r8
        eor     r5, r5, r9
        eor     r6, r6, r10
        orr     lr, r3, r4
        orr     lr, lr, r5
        orr     lr, lr, r6
        ldmia   r0!, {r3-r6}
        ldmia   r1!, {r7-r10}
        eor     r3, r3, r7
        eor     r4, r4, r8
        eor     r5, r5, r9
        eor     r6, r6, r10
        orr     lr, lr, r3
        orr     lr, lr, r4
        orr     lr, lr, r5
        orrs    lr, lr, r6
        bne     .Linside
        subs    r2, r2, #16
        bge     .Lstep
.Lfew:
        add     r2, r2, #16
        b       .Lone
.Linside:
        sub     r0, r0, #32             @ back to the step's first pixel: the difference lies
        sub     r1, r1, #32             @ among its sixteen
        add     r2, r2, #16
.Lone:
        subs    r2, r2, #1
        blt     .Lfound
        ldrh    r3, [r0]
        ldrh    r4, [r1]
        cmp     r3, r4
        bne     .Lfound
        add     r0, r0, #2
        add     r1, r1, #2
        b       .Lone
.Lfound:
        sub     r0, r0, ip
        lsr     r0, r0, #1
        pop     {r4-r10, pc}
        .size   wce_firstDifferentPixel, .-wce_firstDifferentPixel

@ size_t wce_lastDifferentPixel(const uint16_t* a, const uint16_t* b, size_t count)
@ r0 = a, r1 = b, r2 = count of pixels; returns one past the last pixel that differs, or 0.
@ r0 and r1 walk back from the rows' ends; r2 counts the pixels before them.
        .align  2
        .global wce_lastDifferentPixel
        .type   wce_lastDifferentPixel, %function
wce_lastDifferentPixel:
        push    {r4-r10, lr}
        add     r0, r0, r2, lsl #1
        add     r1, r1, r2, lsl #1
        and     r3, r0, #3
        and     r4, r1, #3
        cmp     r3, r4
        bne     .Lb_one                 @ alignments differ: a pixel at a time
        cmp     r3, #0
        beq     .Lb_sixteen
        cmp     r2, #0                  @ one pixel brings both ends to a word boundary
        beq     .Lb_found
        ldrh    r3, [r0, #-2]
        ldrh    r4, [r1, #-2]
        cmp     r3, r4
        bne     .Lb_found
        sub     r0, r0, #2
        sub     r1, r1, #2
        sub     r2, r2, #1
.Lb_sixteen:
        subs    r2, r2, #16             @ sixteen pixels, eight words of each row, a step back
        blt     .Lb_few
.Lb_step:
        ldmdb   r0!, {r3-r6}
        ldmdb   r1!, {r7-r10}
        eor     r3, r3, r7
        eor     r4, r4, r8
        eor     r5, r5, r9
        eor     r6, r6, r10
        orr     lr, r3, r4
        orr     lr, lr, r5
        orr     lr, lr, r6
        ldmdb   r0!, {r3-r6}
        ldmdb   r1!, {r7-r10}
        eor     r3, r3, r7
        eor     r4, r4, r8
        eor     r5, r5, r9
        eor     r6, r6, r10
        orr     lr, lr, r3
        orr     lr, lr, r4
        orr     lr, lr, r5
        orrs    lr, lr, r6
        bne     .Lb_inside
        subs    r2, r2, #16
        bge     .Lb_step
.Lb_few:
        add     r2, r2, #16
        b       .Lb_one
.Lb_inside:
        add     r0, r0, #32             @ back to the step's end: the difference lies among
        add     r1, r1, #32             @ its sixteen
        add     r2, r2, #16
.Lb_one:
        subs    r2, r2, #1
        blt     .Lb_none
        ldrh    r3, [r0, #-2]!
        ldrh    r4, [r1, #-2]!
        cmp     r3, r4
        beq     .Lb_one
        add     r2, r2, #1              @ one past the pixel that differs
        b       .Lb_found
.Lb_none:
        mov     r2, #0
.Lb_found:
        mov     r0, r2
        pop     {r4-r10, pc}
        .size   wce_lastDifferentPixel, .-wce_lastDifferentPixel

@ void wce_convertPixels32(const uint16_t* from, uint32_t* to, const uint32_t* table, size_t count)
@ r0 = from, r1 = to (word aligned), r2 = table of 65536 words, r3 = count of pixels. One
@ pixel brings `from` to a word; then four words, eight pixels, are loaded a step, each half
@ looked up in the table, and the eight results stored at once.
        .align  2
        .global wce_convertPixels32
        .type   wce_convertPixels32, %function
wce_convertPixels32:
        push    {r4-r11}
        tst     r0, #2
        beq     .Lcv_aligned
        subs    r3, r3, #1
        blt     .Lcv_done
        ldrh    r4, [r0], #2
        ldr     r4, [r2, r4, lsl #2]
        str     r4, [r1], #4
.Lcv_aligned:
        mov     ip, #0xFF
        orr     ip, ip, #0xFF00         @ the low half of a word
        subs    r3, r3, #8
        blt     .Lcv_rest
.Lcv_block:
        ldmia   r0!, {r4, r6, r8, r10}  @ the pixel at the lower address in each low half
        lsr     r5, r4, #16
        and     r4, r4, ip
        lsr     r7, r6, #16
        and     r6, r6, ip
        lsr     r9, r8, #16
        and     r8, r8, ip
        lsr     r11, r10, #16
        and     r10, r10, ip
        ldr     r4, [r2, r4, lsl #2]
        ldr     r5, [r2, r5, lsl #2]
        ldr     r6, [r2, r6, lsl #2]
        ldr     r7, [r2, r7, lsl #2]
        ldr     r8, [r2, r8, lsl #2]
        ldr     r9, [r2, r9, lsl #2]
        ldr     r10, [r2, r10, lsl #2]
        ldr     r11, [r2, r11, lsl #2]
        stmia   r1!, {r4-r11}
        subs    r3, r3, #8
        bge     .Lcv_block
.Lcv_rest:
        add     r3, r3, #8
.Lcv_pixels:
        subs    r3, r3, #1
        blt     .Lcv_done
        ldrh    r4, [r0], #2
        ldr     r4, [r2, r4, lsl #2]
        str     r4, [r1], #4
        b       .Lcv_pixels
.Lcv_done:
        pop     {r4-r11}
        bx      lr
        .size   wce_convertPixels32, .-wce_convertPixels32

        .section .note.GNU-stack,"",%progbits
