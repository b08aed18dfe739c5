/*
 * The shapes of generated code that the differential tests cannot see: increments straight
 * into a local's register, the yield point before a backward compare (once per chunk of a
 * counted loop), switch tables, the
 * scratch copy of a switch key, null and bounds checks that are not made twice, no
 * extension of a value narrowed only to be stored into a narrow array, registers for the
 * locals that loops use, null facts that a loop keeps, counted loops whose bounds are checked
 * by their own condition, and divisions by constants done by multiplication.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class CodeShapeTest {
    static DifferentialTest.Suite suite;

    @BeforeAll
    /** Compiles the case suite once for all shape tests. */
    static void compile() throws Exception {
        suite = DifferentialTest.compileSuite();
    }

    /** The disassembly of a method of shapes.Shapes, one instruction text per line. */
    static List<String> code(String name) throws Exception {
        ClassDescriptor c = suite.defined().get("shapes.Shapes");
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            if (Linkage.methodName(m.nameKey).equals(name)) {
                int size = m.maxLocals;
                List<String> out = new ArrayList<>();
                for (Objdump.Line l : Objdump.disassemble(suite.image().bytes(m.code, m.code + size),
                        m.code)) {
                    out.add(l.text());
                }
                return out;
            }
        }
        throw new AssertionError("no method " + name);
    }

    /** The code address of a method of shapes.Shapes. */
    static int codeAddress(String name) {
        ClassDescriptor c = suite.defined().get("shapes.Shapes");
        for (MethodInfo m = c.methods; m != null; m = m.next) {
            if (Linkage.methodName(m.nameKey).equals(name)) {
                return m.code;
            }
        }
        throw new AssertionError("no method " + name);
    }

    /** Number of instructions matching regex. */
    static int count(List<String> code, String regex) {
        Pattern p = Pattern.compile(regex);
        int n = 0;
        for (String s : code) {
            if (p.matcher(s).find()) {
                n++;
            }
        }
        return n;
    }

    /** Index of the first instruction from from matching regex, or -1. */
    static int indexOf(List<String> code, String regex, int from) {
        Pattern p = Pattern.compile(regex);
        for (int i = from; i < code.size(); i++) {
            if (p.matcher(code.get(i)).find()) {
                return i;
            }
        }
        return -1;
    }

    /** Calls of the bounds-check entry (its address in the entry veneers). */
    static String boundsCall() {
        return "bl\\w*\\s+0x" + Integer.toHexString(DiffImage.entry("throwIndexOutOfBounds")) + "\\b";
    }

    /**
     * Bounds checks: calls of the bounds-check entry, and the BIC of the index from
     * (index - length) that only the branch-free check makes.
     */
    static String boundsCheck() {
        return boundsCall() + "|^bic\\s+(r\\d+|ip|lr), \\1, (r\\d+|ip|lr)$";
    }

    /** Calls of the null-check entry. */
    static String nullCall() {
        return "bl\\w*\\s+0x" + Integer.toHexString(DiffImage.entry("throwNullPointer")) + "\\b";
    }

    /**
     * Null checks: calls of the null-check entry, and the CMN with 0 that folds an array's
     * null check into its bounds check.
     */
    static String nullCheck() {
        return nullCall() + "|^cmn\\s+\\S+, #0$";
    }

    @Test
    void incrementOfARegisterLocalIsOneAdd() throws Exception {
        List<String> c = code("increment");
        assertEquals(1, count(c, "^add\\s+(r\\d), \\1, #5$"), String.join("\n", c));
        assertEquals(1, count(c, "^add\\s"), String.join("\n", c));
    }

    @Test
    void sumIsComputedInTheLocalsRegister() throws Exception {
        List<String> c = code("backwardLoop");
        int add = indexOf(c, "^add\\s+(r[4-9]), \\1, r[4-9]$", 0);
        assertTrue(add > 0, String.join("\n", c));
        assertTrue(!c.get(add - 1).startsWith("mov"), "no copy of the local first: " + c);
    }

    @Test
    void backwardBranchHasItsYieldPointBeforeTheCompare() throws Exception {
        // A loop stepping by two is not run in chunks: every back branch has its yield point.
        List<String> c = code("backwardLoopByTwo");
        int yield = indexOf(c, "blne\\s+0x" + Integer.toHexString(DiffImage.entry("checkTimeSlice")), 0);
        assertTrue(yield > 0, String.join("\n", c));
        int compare = indexOf(c, "^cmp\\s", yield);
        int branch = indexOf(c, "^blt\\s", compare);
        assertTrue(compare > yield && branch > compare, String.join("\n", c));
    }

    @Test
    void lookupswitchWithARunGetsATable() throws Exception {
        List<String> c = code("lookup");
        assertEquals(1, count(c, "^addls\\s+pc, pc, r\\d+, lsl #2"), String.join("\n", c));
        assertEquals(1, count(c, "^cmp\\s+r\\d+, #100\\b"), String.join("\n", c));
        assertEquals(2, count(c, "^cmp\\s"), "one key compare and the table's range check: " + c);
    }

    @Test
    void tableswitchSubtractsTheLowBoundIntoAScratchRegister() throws Exception {
        List<String> c = code("table");
        Matcher m = null;
        for (String s : c) {
            Matcher x = Pattern.compile("^sub\\s+(r\\d+|ip|lr), (r\\d+), #10$").matcher(s);
            if (x.find()) {
                m = x;
            }
        }
        assertTrue(m != null, String.join("\n", c));
        assertTrue(!m.group(1).equals(m.group(2)), "the key's register is kept: " + m.group());
    }

    @Test
    void secondAccessWithTheSameConstantIndexIsNotChecked() throws Exception {
        List<String> c = code("sameIndexTwice");
        assertEquals(1, count(c, boundsCheck()), String.join("\n", c));
        assertEquals(1, count(c, nullCheck()), String.join("\n", c));
    }

    @Test
    void storingTheLocalMakesTheNextAccessCheckAgain() throws Exception {
        List<String> c = code("afterStore");
        assertEquals(2, count(c, boundsCheck()), String.join("\n", c));
    }

    @Test
    void constantIndexBelowAKnownLengthIsNotChecked() throws Exception {
        assertEquals(0, count(code("newArrayConstantIndex"), boundsCheck()));
        assertEquals(1, count(code("newArrayOutside"), boundsCheck()));
    }

    @Test
    void narrowingBeforeANarrowArrayStoreIsLeftOut() throws Exception {
        List<String> c = code("narrowStore");
        assertEquals(0, count(c, "(asr|lsr)\\s+.*#(24|16)$"), String.join("\n", c));
        assertEquals(1, count(c, "^strb\\s"), String.join("\n", c));
        assertEquals(1, count(c, "^strh\\s"), String.join("\n", c));
        List<String> v = code("narrowValue");
        assertEquals(1, count(v, "asr\\s+.*#24$"), "a narrowed value that is used is extended: " + v);
        assertEquals(1, count(v, "lsr\\s+.*#16$"), String.join("\n", v));
    }

    @Test
    void localsOfALoopGetRegistersBeforeEarlierDeclaredOnes() throws Exception {
        List<String> c = code("lateLoopLocals");
        int yield = indexOf(c, "blne\\s+0x" + Integer.toHexString(DiffImage.entry("checkTimeSlice")), 0);
        assertTrue(yield > 0, String.join("\n", c));
        assertEquals(1, count(c, "^add\\s+(r[4-9]), \\1, #1$"), "the counter in a register: " + c);
        assertEquals(1, count(c, "^add\\s+(r[4-9]), \\1, r[4-9]$"), "the sum in a register: " + c);
        int loopStart = indexOf(c, "^add\\s+(r[4-9]), \\1, r[4-9]$", 0);
        for (int i = loopStart; i <= yield; i++) {
            assertTrue(!c.get(i).matches("^(ldr|str)\\s+\\S+, \\[sp.*"), "no frame word in the loop: " + c);
        }
    }

    @Test
    void anArgumentALoopUsesTakesARegisterFromALocalNoLoopUses() throws Exception {
        List<String> c = code("loopBoundByTheSecondArgument");
        int yield = indexOf(c, "blne\\s+0x" + Integer.toHexString(DiffImage.entry("checkTimeSlice")), 0);
        assertTrue(yield > 0, String.join("\n", c));
        assertTrue(c.get(0).matches("^push\\s+\\{r0, r4, r5, r6, r7, r8, r9, fp, sp, lr\\}$"),
                "only the first argument is pushed: " + c);
        assertEquals(1, count(c, "^mov\\s+r[4-9], r1$"), "the second gets a register: " + c);
        int loopStart = indexOf(c, "^add\\s+(r[4-9]), \\1, r[4-9]$", 0);
        assertTrue(loopStart > 0 && loopStart < yield, String.join("\n", c));
        for (int i = loopStart; i < c.size() && !c.get(i).startsWith("b"); i++) {
            assertTrue(!c.get(i).matches("^(ldr|str)\\s+\\S+, \\[sp.*"), "no frame word in the loop: " + c);
        }
        for (int i = yield; i < yield + 3; i++) {
            assertTrue(!c.get(i).matches("^(ldr|str)\\s+\\S+, \\[sp.*"), "the bound in a register: " + c);
        }
    }

    @Test
    void aFieldReadRightAfterItsStoreTakesTheStoredRegister() throws Exception {
        List<String> c = code("fieldReadAfterItsStore");
        assertEquals(2, count(c, "^str\\s+\\S+, \\[r[4-9], #\\d+\\]$"), String.join("\n", c));
        // Every read comes from the register its field was stored from: c.b's store at
        // another offset leaves c.a's value known.
        assertEquals(0, count(c, "^ldr\\s+\\S+, \\[r[4-9], #\\d+\\]$"), String.join("\n", c));
    }

    @Test
    void anArgumentIsComputedIntoItsArgumentRegister() throws Exception {
        List<String> c = code("twoCalls");
        // The first call's result moves to its home before the second argument is computed
        // straight into r0.
        assertEquals(1, count(c, "^sub\\s+r0, r4, #1$"), String.join("\n", c));
        assertEquals(1, count(c, "^sub\\s+r0, r4, #2$"), String.join("\n", c));
        assertEquals(0, count(c, "^mov\\s+r0, r[1-3]$"), String.join("\n", c));
    }

    @Test
    void aMethodWithoutCallSitesLeavesFpAlone() throws Exception {
        List<String> leaf = code("clampLeaf");
        assertEquals(0, count(leaf, "^add\\s+fp, sp"), String.join("\n", leaf));
        assertEquals(1, count(leaf, "^push\\s+\\{.*fp, sp, lr\\}$"), String.join("\n", leaf));
        List<String> caller = code("twoCalls");
        assertEquals(1, count(caller, "^add\\s+fp, sp"), String.join("\n", caller));
    }

    @Test
    void aLocalKnownNonNullBeforeALoopThatNeverStoresItIsNotCheckedInIt() throws Exception {
        List<String> c = code("loopOverFreshArray");
        assertEquals(0, count(c, nullCheck()), String.join("\n", c));
        List<String> r = code("loopReplacingArray");
        // The branch-free check of the element, whose length load faults for a null array.
        assertEquals(1, count(r, boundsCheck()), "a local the loop stores is checked in it: " + r);
    }

    @Test
    void resultOfANativeMethodIsNullChecked() throws Exception {
        List<String> c = code("useNative");
        assertEquals(1, count(c, nullCheck()), String.join("\n", c));
    }
    @Test
    void countedLoopsMakeNoBoundsChecks() throws Exception {
        List<String> c = code("countedLoops");
        assertEquals(0, count(c, boundsCheck()), String.join("\n", c));
    }

    @Test
    void divisionByAConstantMultipliesInstead() throws Exception {
        List<String> c = code("divideBySeven");
        String helpers = "bl\\w*\\s+0x(" + Integer.toHexString(DiffImage.entry("intDivide")) + "|"
                + Integer.toHexString(DiffImage.entry("intRemainder")) + ")\\b";
        assertEquals(0, count(c, helpers), String.join("\n", c));
        assertEquals(2, count(c, "^smull\\s"), String.join("\n", c));
    }

    /** The time-slice flag's address as the yield points' literal. */
    static String flagLoad() {
        return "^ldr\\s+lr, \\[pc, #\\d+\\]";
    }

    @Test
    void loopYieldPointsReadTheFlagThroughLrLoadedOnceBeforeTheLoops() throws Exception {
        List<String> c = code("byteArray");
        String check = "blne\\s+0x" + Integer.toHexString(DiffImage.entry("checkTimeSlice"));
        assertEquals(3, count(c, check), String.join("\n", c));
        assertEquals(1, count(c, flagLoad()), "one load of the address, before the loops: " + c);
        int load = indexOf(c, flagLoad(), 0);
        int first = indexOf(c, "^ldr\\s+ip, \\[lr\\]$", 0);
        assertTrue(load >= 0 && load < first, String.join("\n", c));
        for (int at = first; at >= 0; at = indexOf(c, "^ldr\\s+ip, \\[lr\\]$", at + 1)) {
            assertTrue(c.get(at + 1).matches("cmp\\s+ip, #0") && c.get(at + 2).matches(check + ".*"),
                    "the flag tested and the entry called: " + c);
        }
    }

    @Test
    void aCallInTheLoopMakesTheYieldPointLoadTheFlagsAddressAgain() throws Exception {
        for (String name : List.of("loopByTwoWithCall", "loopWithCall")) {
            List<String> c = code(name);
            int call = indexOf(c, "^bl\\s", 0);
            int read = indexOf(c, "^ldr\\s+ip, \\[lr\\]$", call);
            assertTrue(call > 0 && read > call, name + ": " + String.join("\n", c));
            assertTrue(c.get(read - 1).matches(flagLoad() + ".*"),
                    name + ": lr held the call's return: " + c);
        }
    }

    @Test
    void countedLoopTakesItsYieldPointOncePerChunk() throws Exception {
        for (String name : List.of("backwardLoop", "loopWithCall")) {
            List<String> c = code(name);
            assertEquals(1, count(c, yieldCall()), name + ": " + String.join("\n", c));
            int back = indexOf(c, "^blt\\s", 0);
            int yield = indexOf(c, yieldCall(), 0);
            assertTrue(back > 0 && yield > back, name + ": no yield point inside a chunk: " + c);
            // The chunk's end: on entry to the loop and again after the yield point.
            assertEquals(2, count(c, "^adds\\s+r\\d+, r\\d+, #1024\\b"), name + ": " + c);
            int call = indexOf(c, "^bl\\s", 0);
            assertEquals(0, call < 0 ? 0 : count(c.subList(call, back), flagLoad()),
                    name + ": the body does not keep the flag's address: " + c);
        }
    }

    @Test
    void loopCountingDownOverTheLengthChecksNoBounds() throws Exception {
        List<String> c = code("countDown");
        assertEquals(0, count(c, boundsCheck()), String.join("\n", c));
        assertEquals(1, count(c, nullCheck()), "the length read before the loop: " + c);
    }

    @Test
    void productAddedToASumIsOneMla() throws Exception {
        List<String> c = code("matmul");
        // One in each of the two copies of the inner loop.
        assertEquals(2, count(c, "^mla\\s"), String.join("\n", c));
        assertEquals(0, count(c, "^mul\\s"), String.join("\n", c));
    }

    @Test
    void loopUpToAnArgumentHasACopyWithoutChecks() throws Exception {
        List<String> c = code("sumUpTo");
        // Two copies of the loop, each with its element address; only the plain one checks,
        // with the branch-free check whose length load also faults for a null array.
        assertEquals(2, count(c, "^add\\s.*lsl #2"), String.join("\n", c));
        assertEquals(1, count(c, boundsCheck()), String.join("\n", c));
        assertEquals(0, count(c, nullCheck()), String.join("\n", c));
    }

    /** Calls of the time-slice entry (the yield points). */
    static String yieldCall() {
        return "blne\\s+0x" + Integer.toHexString(DiffImage.entry("checkTimeSlice")) + "\\b";
    }

    @Test
    void aReturnReachedBeforeAnyCallReleasesTheFrameWithoutAYieldPoint() throws Exception {
        List<String> c = code("twoCalls");
        assertEquals(2, count(c, "^pop\\s"), "the early return and the epilogue: " + c);
        assertEquals(1, count(c, yieldCall()), String.join("\n", c));
        assertTrue(indexOf(c, "^pop\\s", 0) < indexOf(c, "^bl\\s", 0), String.join("\n", c));
        assertEquals(0, count(c, "^b\\s"), "no branch to a shared exit: " + c);
    }

    @Test
    void theInnermostLoopsLocalsTakeTheRegistersOfBoundsReadOncePerChunk() throws Exception {
        List<String> c = code("productSum");
        int mla = indexOf(c, "^mla\\s", 0);
        int back = indexOf(c, "^blt\\s", mla);
        assertTrue(mla > 0 && back > mla, String.join("\n", c));
        Matcher m = Pattern.compile("^blt\\s+0x([0-9a-f]+)").matcher(c.get(back));
        assertTrue(m.find(), c.get(back));
        int start = back - (int) ((codeAddress("productSum") + 4L * back
                - Long.parseLong(m.group(1), 16)) / 4);
        assertTrue(start > 0 && start < mla, String.join("\n", c));
        for (int i = start; i <= back; i++) {
            assertTrue(!c.get(i).matches("^(ldr|str)\\s+\\S+, \\[sp.*"),
                    "no frame word in the innermost loop: " + c.subList(start, back + 1));
        }
    }

    @Test
    void aSelfCallAddedLastJumpsBackToTheStartInsteadOfCalling() throws Exception {
        List<String> c = code("selfCallAddedLast");
        String self = "^bl\\s+0x" + Integer.toHexString(codeAddress("selfCallAddedLast")) + "\\b";
        assertEquals(1, count(c, self), "only the first call stays one: " + c);
        // The jump back is the yield point's branch when the flag is clear, and after the
        // call of the time-slice entry when it is set.
        String slice = "^bl\\s+0x" + Integer.toHexString(DiffImage.entry("checkTimeSlice")) + "\\b";
        int yield = indexOf(c, slice, 0);
        assertTrue(yield > 0 && count(c, slice) == 1, String.join("\n", c));
        String start = c.get(yield + 1).replaceFirst("^b\\s+", "");
        assertTrue(c.get(yield + 1).matches("^b\\s+0x[0-9a-f]+$"), String.join("\n", c));
        assertEquals("beq " + start, c.get(yield - 1).replaceFirst("\\s+", " "), String.join("\n", c));
    }

    @Test
    void anEarlyReturnOfAnArgumentIsMadeBeforeTheFrame() throws Exception {
        List<String> c = code("selfCallAddedLast");
        assertTrue(c.get(0).matches("^cmp\\s+r0, #2$"), String.join("\n", c));
        assertTrue(c.get(1).matches("^movlt\\s+pc, lr$"), String.join("\n", c));
        assertTrue(c.get(2).startsWith("push"), String.join("\n", c));
    }

    @Test
    void twoCallsThatMayReachAnyOverrideYieldBeforeTheReturn() throws Exception {
        for (String name : List.of("twoInterfaceCalls", "twoAbstractCalls")) {
            List<String> c = code(name);
            assertEquals(1, count(c, yieldCall()), name + ": " + c);
        }
    }

    @Test
    void longArithmeticIsInline() throws Exception {
        List<String> c = code("longOps");
        assertEquals(0, count(c, "^bl"), String.join("\n", c));
        assertEquals(1, count(c, "^umull\\s"), String.join("\n", c));
        assertEquals(1, count(c, "^adc\\s"), String.join("\n", c));
        assertEquals(1, count(c, "^sbc\\s"), String.join("\n", c));
    }

    @Test
    void aStraightLeafOverItsArgumentsHasNoFrame() throws Exception {
        List<String> c = code("area");
        assertEquals(List.of("ldr", "mul", "mov"), c.stream().map(x -> x.split("\\s")[0]).toList(),
                String.join("\n", c));
        assertEquals("mov pc, lr", c.get(2).replaceAll("\\s+", " "));
        assertTrue(c.get(0).matches("^ldr\\s+r\\d, \\[r0, #\\d+\\]$"), "this stays in r0: " + c);
        for (String name : List.of("held", "hold", "spread")) {
            List<String> r = code(name);
            assertEquals(0, count(r, "^(push|pop|stm|ldm|bl)"), name + ":\n" + String.join("\n", r));
            assertEquals(1, count(r, "^mov\s+pc, lr$"), name + ":\n" + String.join("\n", r));
        }
        List<String> checked = code("sideOf");
        assertEquals(1, count(checked, nullCall()), "an argument's field is null-checked: " + checked);
        List<String> wide = code("threeArguments");
        assertEquals(0, count(wide, "^(push|pop|stm|ldm)"), String.join("\n", wide));
        assertEquals(0, count(wide, "\\blr\\b(?!$)"), "lr only returns: " + wide);
        assertEquals(1, count(wide, "^mov\\s+pc, lr$"), String.join("\n", wide));
    }

    @Test
    void aRowOfAnArgumentArrayGetsOneBranchFreeCheckForNullAndBoundsPerAccess() throws Exception {
        List<String> c = code("rowElement");
        assertEquals(0, count(c, nullCall()), String.join("\n", c));
        assertEquals(0, count(c, boundsCall()), String.join("\n", c));
        assertEquals(0, count(c, "^bl?(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)?\\s"), "no branch: " + c);
        assertEquals(2, count(c, boundsCheck()), String.join("\n", c));
        String reg = "(r\\d+|ip|lr)";
        for (int at = indexOf(c, "^sub\\s", 0), k = 0; k < 2; k++, at = indexOf(c, "^sub\\s", at + 1)) {
            // The length load (which faults for a null array), then index - length, with the
            // index's own sign cleared, masking the element address.
            assertTrue(at >= 1, String.join("\n", c));
            Matcher load = Pattern.compile("^ldr\\s+" + reg + ", \\[" + reg + ", #12\\]$").matcher(c.get(at - 1));
            assertTrue(load.find(), c.get(at - 1));
            Matcher sub = Pattern.compile("^sub\\s+" + reg + ", " + reg + ", " + reg + "$").matcher(c.get(at));
            assertTrue(sub.find() && sub.group(1).equals(load.group(1)) && sub.group(3).equals(load.group(1)), c.get(at));
            String index = sub.group(2);
            assertEquals("bic " + load.group(1) + ", " + load.group(1) + ", " + index,
                    c.get(at + 1).replaceAll("\\s+", " "));
            Matcher add = Pattern.compile("^add\\s+" + reg + ", " + load.group(2) + ", " + index + ", lsl #2$").matcher(c.get(at + 2));
            assertTrue(add.find(), c.get(at + 2));
            assertEquals("and " + add.group(1) + ", " + add.group(1) + ", " + load.group(1) + ", asr #31",
                    c.get(at + 3).replaceAll("\\s+", " "));
        }
    }

    @Test
    void aFrameSavesOnlyTheRegistersItsCodeWrites() throws Exception {
        // n and the running sum of the self call live in r4 and r5; no operand-stack value
        // outlives the call, so no stack home is saved.
        List<String> fib = code("selfCallAddedLast");
        assertEquals(1, count(fib, "^push\\s+\\{r4, r5, fp, sp, lr\\}$"), String.join("\n", fib));
        assertEquals(1, count(fib, "^add\\s+fp, sp, #20\\b"), String.join("\n", fib));
        assertEquals(count(fib, "^pop\\s"), count(fib, "^pop\\s+\\{r4, r5, fp, ip, pc\\}$"),
                String.join("\n", fib));
        // The first call's result outlives the second call in the first stack home, r5.
        List<String> two = code("twoCalls");
        assertEquals(1, count(two, "^push\\s+\\{r4, r5, fp, sp, lr\\}$"), String.join("\n", two));
        assertTrue(count(two, "^mov\\s+r5, r0$") >= 1, String.join("\n", two));
        assertEquals(count(two, "^pop\\s"), count(two, "^pop\\s+\\{r4, r5, fp, ip, pc\\}$"),
                String.join("\n", two));
    }

    @Test
    void anIndexMaskedBelowTheLengthOfALocalArrayIsNotChecked() throws Exception {
        List<String> c = code("maskedIndexes");
        // n & 3 and (n >> 2) & 3 lie within the four elements; n & 4 may be 4.
        assertEquals(1, count(c, boundsCheck()), String.join("\n", c));
        assertEquals(0, count(c, nullCheck()), String.join("\n", c));
    }

    @Test
    void scanLoopsInsideAnotherLoopKeepTheArraysNullCheck() throws Exception {
        List<String> c = code("scans");
        assertEquals(1, count(c, nullCheck()), "checked once, by v[0]: " + c);
    }

    @Test
    void aSwapComputesEachElementAddressOnce() throws Exception {
        List<String> c = code("swap");
        assertEquals(2, count(c, "^add\\s.*lsl #2$"), String.join("\n", c));
        assertEquals(2, count(c, boundsCheck()), String.join("\n", c));
    }

    @Test
    void theGuardOfALoopOverAnArrayOfKnownLengthTestsNoNull() throws Exception {
        List<String> c = code("sumOfAFixedArray");
        assertEquals(0, count(c, nullCheck()), String.join("\n", c));
        assertEquals(0, count(c, "^cmp\\s+r\\d+, #0$"), "no null test in the guard: " + c);
    }
}
