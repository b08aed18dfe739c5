@ Java methods written by hand in the compiled-code convention, standing in for compiled code
@ until the compiler exists. Frames: push {saved registers, fp, marker, lr}; fp just above the
@ block; stack check; a plain marker holds the incoming sp, which the epilogue reloads.
        .syntax unified
        .arm
        .text

@ Thread.run of a script thread: calls the C++ script in field 12 with the Thread object.
        .global fx_scriptRun
fx_scriptRun:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        ldr     ip, [r0, #12]
        bl      zelk_callDirectNative
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}

@ Thread.run that logs its id (field 16) through the native fx_log and returns.
        .global fx_logRun
fx_logRun:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        ldr     r0, [r0, #16]
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}

@ Thread.run: under the lock (field 12) log the id (field 16), notify, wait; count (field 20)
@ rounds; then a last notify and the release.
        .global fx_pingPongRun
fx_pingPongRun:
        mov     ip, sp
        push    {r4, r5, fp, ip, lr}
        add     fp, sp, #20
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r4, r0
        ldr     r5, [r4, #20]
        ldr     r0, [r4, #12]
        bl      monitorEnter
1:      ldr     r0, [r4, #16]
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        ldr     r0, [r4, #12]
        ldr     ip, =fx_notify
        bl      zelk_callDirectNative
        ldr     r0, [r4, #12]
        ldr     ip, =fx_wait
        bl      zelk_callDirectNative
        subs    r5, r5, #1
        bne     1b
        ldr     r0, [r4, #12]
        ldr     ip, =fx_notify
        bl      zelk_callDirectNative
        ldr     r0, [r4, #12]
        bl      monitorExit
        sub     sp, fp, #20
        ldm     sp, {r4, r5, fp, sp, pc}

@ Thread.run: count (field 20) rounds of: log the id, let the tick raise the slice flag
@ (fx_tick), pass the yield point.
        .global fx_spinRun
fx_spinRun:
        mov     ip, sp
        push    {r4, r5, fp, ip, lr}
        add     fp, sp, #20
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r4, r0
        ldr     r5, [r4, #20]
1:      ldr     r0, [r4, #16]
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        ldr     ip, =fx_tick
        bl      zelk_callDirectNative
        mov     r0, #0x55                   @ r0-r3 must survive the yield point
        mov     r1, #0x66
        bl      checkTimeSlice
        ldr     r2, =Zelk_sliceFlag         @ and lr comes back as the flag's address
        cmp     lr, r2
        cmpeq   r0, #0x55
        cmpeq   r1, #0x66
        ldrne   ip, =fx_fail
        blne    zelk_callDirectNative
        subs    r5, r5, #1
        bne     1b
        sub     sp, fp, #20
        ldm     sp, {r4, r5, fp, sp, pc}

@ int fx_recurse(int n): recursion with a 64-byte local area; n = 0 calls fx_atBottom. Each
@ frame keeps n in r4 and in a local slot and checks both after the call, so a stack that
@ moved must have carried every frame along. Returns n.
        .global fx_recurse
fx_recurse:
        mov     ip, sp
        push    {r4-r9, fp, ip, lr}
        add     fp, sp, #36
        cmp     sp, sl
        blcc    checkStackLimit
        sub     sp, sp, #64
        mov     r4, r0
        str     r0, [sp, #60]
        cmp     r0, #0
        bne     1f
        ldr     ip, =fx_atBottom
        bl      zelk_callDirectNative
        mov     r0, #0
        b       2f
1:      sub     r0, r4, #1
        bl      fx_recurse
        add     r0, r0, #1
        ldr     r1, [sp, #60]
        cmp     r0, r4
        cmpeq   r1, r4
        ldrne   ip, =fx_fail
        blne    zelk_callDirectNative
2:      sub     sp, fp, #36
        ldm     sp, {r4-r9, fp, sp, pc}

@ Thread.run: result (field 20) = fx_recurse(depth in field 16), or -1 when a
@ StackOverflowError (catch class in fx_recurseTable) reaches the call.
        .global fx_recurseRun
fx_recurseRun:
        ldr     ip, =fx_recurseTable + 1
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r4, r0
        ldr     r0, [r4, #16]
fx_recurseCall:
        bl      fx_recurse
fx_recurseAfter:
        str     r0, [r4, #20]
        sub     sp, fp, #16
        pop     {r4, fp, ip, pc}
fx_recurseHandler:
        mvn     r0, #0
        str     r0, [r4, #20]
        sub     sp, fp, #16
        pop     {r4, fp, ip, pc}

@ void fx_throwIt(Throwable e): athrow.
        .global fx_throwIt
fx_throwIt:
        mov     ip, sp
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
        bl      throwException
        sub     sp, fp, #12
        ldm     sp, {fp, sp, pc}

@ synchronized void fx_syncThrow(Object lock, Throwable e): locks, then throws e from a callee.
        .global fx_syncThrow
fx_syncThrow:
        mov     ip, #2
        push    {r4, r5, fp, ip, lr}
        add     fp, sp, #20
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r4, r0
        mov     r5, r1
        bl      monitorEnter
        mov     r0, r5
        bl      fx_throwIt
        mov     r0, r4
        bl      monitorExit
        sub     sp, fp, #20
        pop     {r4, r5, fp, ip, pc}

@ int fx_catchAround(Object lock, Throwable e): calls fx_syncThrow under fx_catchTable, whose
@ first entry ends exactly at the call (must not catch), second covers it (returns 42), third
@ catches anything else (returns 7). 0 when nothing was thrown.
        .global fx_catchAround
fx_catchAround:
        ldr     ip, =fx_catchTable + 1
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
fx_catchStart:
        mov     r4, #0x44
fx_catchCall:
        bl      fx_syncThrow
fx_catchAfter:
        mov     r0, #0
        b       1f
fx_catchWrong:
        mov     r0, #1
        b       1f
fx_catchRight:
        cmp     r4, #0x44                   @ r4 as at the call site
        movne   r0, #2
        moveq   r0, #42
        b       1f
fx_catchAny:
        mov     r0, #7
1:      sub     sp, fp, #16
        pop     {r4, fp, ip, pc}

@ int fx_catchNative(Object lock, Throwable e): calls the direct native fx_nativeThrows, which
@ calls Java that throws; the handler (any class) returns 9.
        .global fx_catchNative
fx_catchNative:
        ldr     ip, =fx_nativeTable + 1
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        ldr     ip, =fx_nativeThrows
fx_nativeCall:
        bl      zelk_callDirectNative
fx_nativeAfter:
        mov     r0, #0
        b       1f
fx_nativeHandler:
        mov     r0, #9
1:      sub     sp, fp, #16
        pop     {r4, fp, ip, pc}

@ int fx_divide(int a, int b): a / b, or -7 when ArithmeticException reaches the call.
        .global fx_divide
fx_divide:
        ldr     ip, =fx_divideTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
fx_divideCall:
        bl      intDivide
fx_divideAfter:
        sub     sp, fp, #12
        pop     {fp, ip, pc}
fx_divideHandler:
        mvn     r0, #6
        sub     sp, fp, #12
        pop     {fp, ip, pc}

@ int fx_interfaceCall(Object receiver, Class iface): calls interface method 0 of iface (with
@ r1-r3 set before the lookup, and r0 lost when they did not survive it), or returns -5 when
@ the incompatible-class-change error reaches the call.
        .global fx_interfaceCall
fx_interfaceCall:
        ldr     ip, =fx_interfaceTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
        mov     ip, r1
        mov     r1, #0x11                   @ r0-r3 must survive the lookup
        mov     r2, #0x22
        mov     r3, #0x33
fx_interfaceLookup:
        bl      lookupInterfaceMethod
fx_interfaceAfter:
        cmp     r1, #0x11
        cmpeq   r2, #0x22
        cmpeq   r3, #0x33
        movne   r0, #0                      @ a lost register shows as a wrong result
        ldr     ip, [ip, #8]
        blx     ip
        sub     sp, fp, #12
        pop     {fp, ip, pc}
fx_interfaceHandler:
        mvn     r0, #4
        sub     sp, fp, #12
        pop     {fp, ip, pc}

@ int fx_interfaceCallInline(Object receiver, Class iface): the same call in the shape compiled
@ code gives a call passing at most three words: the receiver class's first interface block
@ tested inline, the rest of the list left to lookupInterfaceBeyondFirst (r1 and r2 set
@ before it and checked after; r3 holds the interface). -5 when the incompatible-class-change
@ error reaches the call.
        .global fx_interfaceCallInline
fx_interfaceCallInline:
        ldr     ip, =fx_interfaceInlineTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r3, r1
        mov     r1, #0x11                   @ r0-r2 must survive the lookup
        mov     r2, #0x22
        ldr     ip, [r0]
        ldr     ip, [ip, #4]                @ first interface block
        cmp     ip, #1                      @ NE for no block, HS for a block
        ldrhs   lr, [ip]                    @ its interface
        cmphs   lr, r3
fx_interfaceInlineLookup:
        blne    lookupInterfaceBeyondFirst
fx_interfaceInlineAfter:
        cmp     r1, #0x11
        cmpeq   r2, #0x22
        movne   r0, #0                      @ a lost register shows as a wrong result
        ldr     ip, [ip, #8]                @ interface method 0
        blx     ip
        sub     sp, fp, #12
        pop     {fp, ip, pc}
fx_interfaceInlineHandler:
        mvn     r0, #4
        sub     sp, fp, #12
        pop     {fp, ip, pc}

@ Tail-calls args[0](args[1], ..., args[4]): lets C++ call methods of up to four arguments.
        .global fx_call2
fx_call2:
        ldr     ip, [r0]
        ldr     r3, [r0, #16]
        ldr     r2, [r0, #12]
        ldr     r1, [r0, #8]
        ldr     r0, [r0, #4]
        bx      ip

@ int fx_callNative(native, argument): the direct native's result, or the exception it threw.
        .global fx_callNative
fx_callNative:
        ldr     ip, =fx_callNativeTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
        mov     ip, r0
        mov     r0, r1
fx_callNativeCall:
        bl      zelk_callDirectNative
fx_callNativeAfter:
fx_callNativeHandler:
        sub     sp, fp, #12
        pop     {fp, ip, pc}

@ int fx_tryCall(a, b, c, routine): calls a routine of the Java convention (an entry point)
@ with three arguments; its result, or the exception that reached the call.
        .global fx_tryCall
fx_tryCall:
        ldr     ip, =fx_tryCallTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
fx_tryCallCall:
        blx     r3
fx_tryCallAfter:
fx_tryCallHandler:
        sub     sp, fp, #12
        pop     {fp, ip, pc}

@ int fx_callStub(a, b, c, stub data): the stub native's result, or the exception it left.
        .global fx_callStub
fx_callStub:
        ldr     ip, =fx_callStubTable + 1
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r4, #0x77
        mov     ip, r3
fx_callStubCall:
        bl      zelk_nativeStub
fx_callStubAfter:
        cmp     r4, #0x77
        ldrne   ip, =fx_fail
        blne    zelk_callDirectNative
fx_callStubHandler:
        sub     sp, fp, #16
        pop     {r4, fp, ip, pc}

@ int fx_seven(Object receiver): an interface method returning 7.
        .global fx_seven
fx_seven:
        mov     r0, #7
        bx      lr

@ int fx_receiverValue(Object receiver): the receiver's first field (0 for a null receiver).
        .global fx_receiverValue
fx_receiverValue:
        cmp     r0, #0
        ldrne   r0, [r0, #12]
        bx      lr

@ The upcall body: logs 'V', enters the lock (r0), logs 'W', passes a yield point with the
@ slice flag raised, logs 'X', leaves the lock.
        .global fx_upcall
fx_upcall:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r4, r0
        mov     r0, #'V'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        mov     r0, r4
        bl      monitorEnter
        mov     r0, #'W'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        ldr     ip, =fx_tick
        bl      zelk_callDirectNative
        bl      checkTimeSlice
        mov     r0, #'X'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        mov     r0, r4
        bl      monitorExit
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}
@ Static initialisers: A logs 'a', initialises B, logs 'A'; B logs 'b', initialises A, logs
@ 'B'; the slow one logs 's', sleeps 10 ms in a native, logs 'S'; the failing one throws the
@ exception in fx_clinitException after logging 't'.
        .global fx_clinitA
fx_clinitA:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r0, #'a'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        ldr     r0, =fx_classB
        ldr     r0, [r0]
        bl      initializeClass
        mov     r0, #'A'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}

        .global fx_clinitB
fx_clinitB:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r0, #'b'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        ldr     r0, =fx_classA
        ldr     r0, [r0]
        bl      initializeClass
        mov     r0, #'B'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}

        .global fx_clinitSlow
fx_clinitSlow:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r0, #'s'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        ldr     ip, =fx_sleep10
        bl      zelk_callDirectNative
        mov     r0, #'S'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}

        .global fx_clinitThrows
fx_clinitThrows:
        mov     ip, sp
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r0, #'t'
        ldr     ip, =fx_log
        bl      zelk_callDirectNative
        ldr     r0, =fx_clinitException
        ldr     r0, [r0]
        bl      throwException
        sub     sp, fp, #12
        ldm     sp, {fp, sp, pc}

@ A static initialiser that calls the direct native in fx_clinitNative and initialises the
@ class it returns (none for 0): a link of a chain of first uses, or an initialiser that waits.
        .global fx_clinitCallsNative
fx_clinitCallsNative:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        ldr     ip, =fx_clinitNative
        ldr     ip, [ip]
        bl      zelk_callDirectNative
        cmp     r0, #0
        blne    initializeClass
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}

@ Thread.run that makes the first use of the class in field 12 from the thread's bottom run of
@ frames: field 20 = fx_initClass(field 12).
        .global fx_initRun
fx_initRun:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r4, r0
        ldr     r0, [r4, #12]
        bl      fx_initClass
        str     r0, [r4, #20]
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}

@ Object fx_initClass(Class c): initializeClass(c); 0, or the exception it raised.
        .global fx_initClass
fx_initClass:
        ldr     ip, =fx_initTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
fx_initCall:
        bl      initializeClass
fx_initAfter:
        mov     r0, #0
fx_initHandler:
        sub     sp, fp, #12
        pop     {fp, ip, pc}

@ Object fx_throwBuiltin(int index): throwBuiltin with this method's own call site and
@ frame; returns the exception its handler receives.
        .global fx_throwBuiltin
fx_throwBuiltin:
        ldr     ip, =fx_builtinTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
        adr     r1, fx_builtinCall
        mov     r2, fp
fx_builtinCall:
        bl      throwBuiltin
fx_builtinAfter:
        mov     r0, #0
fx_builtinHandler:
        sub     sp, fp, #12
        pop     {fp, ip, pc}

@ Object fx_rethrowOuter(Throwable e): calls fx_rethrowInner(e), whose catch-all handler
@ rethrows; returns what reaches this method's handler.
        .global fx_rethrowOuter
fx_rethrowOuter:
        ldr     ip, =fx_outerTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
fx_outerCall:
        bl      fx_rethrowInner
fx_outerAfter:
        mov     r0, #0
fx_outerHandler:
        sub     sp, fp, #12
        pop     {fp, ip, pc}

fx_rethrowInner:
        ldr     ip, =fx_innerTable + 1
        push    {fp, ip, lr}
        add     fp, sp, #12
        cmp     sp, sl
        blcc    checkStackLimit
fx_innerCall:
        bl      throwException
fx_innerAfter:
        mov     r0, #0
        sub     sp, fp, #12
        pop     {fp, ip, pc}
fx_innerHandler:
        adr     r1, fx_innerRethrow
fx_innerRethrow:
        bl      rethrow

@ int fx_bigFrames(int n): n nested frames of 4000 bytes each, checked with checkStackLimitFor
@ (new sp in r0); a word stored at the bottom of each frame is checked after the call.
        .global fx_bigFrames
fx_bigFrames:
        mov     ip, sp
        push    {r4-r9, fp, ip, lr}
        add     fp, sp, #36
        sub     r1, sp, #4000
        mov     r4, r0
        mov     r0, r1
        cmp     r0, sl
        blcc    checkStackLimitFor
        sub     sp, sp, #4000
        str     r4, [sp]
        subs    r0, r4, #1
        beq     1f
        bl      fx_bigFrames
        b       2f
1:      ldr     ip, =fx_atBottom
        bl      zelk_callDirectNative
2:      ldr     r1, [sp]
        cmp     r1, r4
        ldrne   ip, =fx_fail
        blne    zelk_callDirectNative
        mov     r0, r4
        sub     sp, fp, #36
        ldm     sp, {r4-r9, fp, sp, pc}

@ Thread.run: field 20 = fx_bigFrames(field 16).
        .global fx_bigFramesRun
fx_bigFramesRun:
        mov     ip, sp
        push    {r4, fp, ip, lr}
        add     fp, sp, #16
        cmp     sp, sl
        blcc    checkStackLimit
        mov     r4, r0
        ldr     r0, [r4, #16]
        bl      fx_bigFrames
        str     r0, [r4, #20]
        sub     sp, fp, #16
        ldm     sp, {r4, fp, sp, pc}
@ Thread.run holding the node of field 12 in r4 and in frame slot 0 across a monitorEnter on
@ the lock of field 16 (which blocks); afterwards field 20 = r4 and field 24 = slot 0. The
@ stack map of fx_holdAfter (registered by the test) names r4, r9 and slot 0.
        .global fx_holdRun, fx_holdAfter
fx_holdRun:
        mov     ip, sp
        push    {r4-r9, fp, ip, lr}
        add     fp, sp, #36
        cmp     sp, sl
        blcc    checkStackLimit
        sub     sp, sp, #8
        mov     r9, r0
        ldr     r4, [r9, #12]
        str     r4, [sp]
        mov     r1, #0
        str     r1, [sp, #4]
        ldr     r0, [r9, #16]
        bl      monitorEnter
fx_holdAfter:
        str     r4, [r9, #20]
        ldr     r1, [sp]
        str     r1, [r9, #24]
        ldr     r0, [r9, #16]
        bl      monitorExit
        sub     sp, fp, #36
        ldm     sp, {r4-r9, fp, sp, pc}
        .ltorg

        .data
        .align 2
@ Exception tables: [start][end][handler][catch class], ended by a zero word. Catch classes
@ left 0 here are filled in by the tests.
        .word   fx_recurseTable + 1
        .global fx_recurseTable
fx_recurseTable:
        .word   fx_recurseCall, fx_recurseAfter, fx_recurseHandler, 0
        .word   0
        .word   fx_catchTable + 1
        .global fx_catchTable
fx_catchTable:
        .word   fx_catchStart, fx_catchCall, fx_catchWrong, 0
        .word   fx_catchCall, fx_catchAfter, fx_catchRight, 0
        .word   fx_catchCall, fx_catchAfter, fx_catchAny, 0
        .word   0
        .word   fx_nativeTable + 1
fx_nativeTable:
        .word   fx_nativeCall, fx_nativeAfter, fx_nativeHandler, 0
        .word   0
        .word   fx_divideTable + 1
fx_divideTable:
        .word   fx_divideCall, fx_divideAfter, fx_divideHandler, 0
        .word   0
        .word   fx_callNativeTable + 1
fx_callNativeTable:
        .word   fx_callNativeCall, fx_callNativeAfter, fx_callNativeHandler, 0
        .word   0
        .word   fx_tryCallTable + 1
fx_tryCallTable:
        .word   fx_tryCallCall, fx_tryCallAfter, fx_tryCallHandler, 0
        .word   0
        .word   fx_callStubTable + 1
fx_callStubTable:
        .word   fx_callStubCall, fx_callStubAfter, fx_callStubHandler, 0
        .word   0
        .word   fx_initTable + 1
fx_initTable:
        .word   fx_initCall, fx_initAfter, fx_initHandler, 0
        .word   0
        .word   fx_builtinTable + 1
fx_builtinTable:
        .word   fx_builtinCall, fx_builtinAfter, fx_builtinHandler, 0
        .word   0
        .word   fx_outerTable + 1
fx_outerTable:
        .word   fx_outerCall, fx_outerAfter, fx_outerHandler, 0
        .word   0
        .word   fx_innerTable + 1
fx_innerTable:
        .word   fx_innerCall, fx_innerAfter, fx_innerHandler, 0
        .word   0
        .global fx_classA, fx_classB, fx_clinitException
fx_classA:
        .word   0
fx_classB:
        .word   0
fx_clinitException:
        .word   0
        .global fx_clinitNative
fx_clinitNative:
        .word   0
        .word   fx_interfaceTable + 1
        .global fx_interfaceTable
fx_interfaceTable:
        .word   fx_interfaceLookup, fx_interfaceAfter, fx_interfaceHandler, 0
        .word   0
        .word   fx_interfaceInlineTable + 1
        .global fx_interfaceInlineTable
fx_interfaceInlineTable:
        .word   fx_interfaceInlineLookup, fx_interfaceInlineAfter, fx_interfaceInlineHandler, 0
        .word   0
        .section .note.GNU-stack,"",%progbits
