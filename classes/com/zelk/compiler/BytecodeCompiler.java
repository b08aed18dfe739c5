/*
 * The phases that make classes of a suite usable: define (parse a class file into a new
 * descriptor), prepare (resolve superclass and interfaces, lay out), verify, compile (the
 * back end, when one is installed) and finish (the DispatchTable), with their link states
 * and failure handling. A class that fails a phase is reported with a "Dravo Warning: "
 * line, keeps its error and is skipped by the later phases; the others go on. An
 * OutOfMemoryError is never absorbed.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.NameTable;
import com.zelk.vm.VM;
import java.io.IOException;
import java.io.PrintStream;

public final class BytecodeCompiler {
    /** The code generator's side of the compile phase and of the end of a run. */
    public interface BackEnd {
        /** Generates the code of one verified class. */
        void compileClass(ClassDescriptor c);

        /** Ends a run: output that waited for all classes is produced. */
        void finishRun();
    }

    private static final byte[] INIT = NameTable.utf8("<init>");
    private static final byte[] CLINIT = NameTable.utf8("<clinit>");

    /**
     * Option bit: every piece of a method that continues in other code blocks is registered
     * for code-address lookups (set for code placed in the running VM's memory).
     */
    public static final int OPTION_CODE_RANGES = 4;

    /** Share of a class's progress counted when it is defined (percent of its 100). */
    public static final int DEFINE_SHARE = 30;

    /** The stream set with setOutput, or null for System.out as it is when a message is printed. */
    private static PrintStream out;
    private static CompileListener listener;
    private static int progressTotal;
    private static int defineShare;
    private static int progressDone;
    private static boolean cancelled;
    private static int options;
    private static boolean systemPackages;
    private static BackEnd backEnd;
    private static Verifier verifier;
    /** The swap store of a compile short of heap, or null. */
    private static SwapStore swap;
    /** The classes of the last run the runtime does not have: referred to and never found. */
    private static StringBuffer missingNames = new StringBuffer();
    /**
     * The classes of a system package that the suite brought and the last run refused, in the
     * order they were met: to the suite they are classes it cannot have (their class files
     * count for nothing), but they are there, so they are named as refused, not as missing.
     */
    private static StringBuffer systemNames = new StringBuffer();
    /** How many of missingNames the run referred to and never found (not refused class files). */
    private static int unfoundNames;
    /** The first class file of the run the compiler refused, in its warning's words, or null. */
    private static String firstRefusal;
    /** The number of class files of the run the compiler refused. */
    private static int refusals;
    /** The same for verify errors, which a class the run lacks may cause (refusedClasses). */
    private static String firstVerifyRefusal;
    private static int verifyRefusals;
    /** The same for class files of a system package, which fail alone (refusedSystemClasses). */
    private static String firstSystemRefusal;
    private static int systemRefusals;

    /** Static operations only. */
    private BytecodeCompiler() {
    }

    /** The method-name key of "<init>". */
    public static int initKey() {
        return VM.internName(VM.METHOD_NAMES, INIT, 0, INIT.length, true);
    }

    /** The method-name key of "<clinit>". */
    public static int clinitKey() {
        return VM.internName(VM.METHOD_NAMES, CLINIT, 0, CLINIT.length, true);
    }

    /** Allows classes of the java and javax packages (the image builder compiles the library). */
    public static void setSystemPackagesAllowed(boolean allowed) {
        systemPackages = allowed;
    }

    /** Whether classes of the system packages may be defined. */
    public static boolean systemPackagesAllowed() {
        return systemPackages;
    }

    /** Sets the stream that receives the compiler's messages (System.err by default). */
    public static void setOutput(PrintStream stream) {
        out = stream;
    }

    /**
     * The classes of the last run that the runtime does not have ("javax.bluetooth.LocalDevice,
     * ..."), or null when there were none: those its classes referred to and that neither they
     * nor the library define.
     */
    public static synchronized String missingClassNames() {
        return missingNames.length() == 0 ? null : missingNames.toString();
    }

    /**
     * The classes of a system package the last run's class files would have added and the run
     * refused ("javax.x.Extra, ..."), or null when there were none.
     */
    public static synchronized String refusedSystemClassNames() {
        return systemNames.length() == 0 ? null : systemNames.toString();
    }

    /**
     * The class files of the run that the compiler refused ("define X: class format error in
     * X: ...", with "(and N more)"), or null when it refused none. A class of a class file
     * counts when it failed in any phase for a reason of its own (its file, its bytecode, its
     * place among the run's classes); one that failed only because a class or member it names
     * is missing, as a class of an API the runtime lacks is, does not: calls to it throw when
     * they are made. Verify errors count only in a run that refers to no missing class. A class
     * file of a system package does not count either: the runtime does not take it, so to the
     * suite it is a class the runtime lacks (refusedSystemClasses).
     */
    public static synchronized String refusedClasses() {
        // The verifier cannot tell whether a value is of a class the runtime lacks: in a run
        // that refers to missing classes its refusals are taken as theirs, as a missing class's.
        int n = refusals + (unfoundNames == 0 ? verifyRefusals : 0);
        if (n == 0) {
            return null;
        }
        String first = refusals > 0 ? firstRefusal : firstVerifyRefusal;
        return n == 1 ? first : first + " (and " + (n - 1) + " more)";
    }

    /**
     * The class files of the run refused for their system package, in the words of the first
     * ("define javax.x.Y: System packages not allowed ...", with "(and N more)"), or null.
     */
    public static synchronized String refusedSystemClasses() {
        if (systemRefusals == 0) {
            return null;
        }
        return systemRefusals == 1 ? firstSystemRefusal : firstSystemRefusal + " (and " + (systemRefusals - 1) + " more)";
    }

    /** Counts a refused class file by its kind; the first one's words of each kind are kept. */
    private static void noteRefusal(String words, Throwable t) {
        if (Linkage.isSystemPackageRefusal(t)) {
            if (systemRefusals++ == 0) {
                firstSystemRefusal = words;
            }
        } else if (Linkage.isVerifyError(t)) {
            if (verifyRefusals++ == 0) {
                firstVerifyRefusal = words;
            }
        } else if (refusals++ == 0) {
            firstRefusal = words;
        }
    }

    /** The stream messages go to: the one set, else the error stream, as warnings are. */
    private static PrintStream out() {
        return out != null ? out : System.err;
    }

    /** Installs the back end of the compile phase (null: classes are checked but get no code). */
    public static void setBackEnd(BackEnd b) {
        backEnd = b;
    }

    /**
     * Tells the code generator that the image blocks below limit are being written out: what
     * it still holds there (calls waiting for a method, far branches) goes to the writer now.
     */
    public static void blocksLeaving(int limit) {
        if (backEnd instanceof CodeGenerator) {
            ((CodeGenerator) backEnd).finishRun(limit);
        }
    }

    /** Starts progress reporting over classCount class files; share is counted per definition. */
    public static void startProgress(CompileListener l, int classCount, int share) {
        listener = l;
        progressTotal = 100 * classCount;
        defineShare = share;
        progressDone = 0;
        cancelled = false;
    }

    /**
     * Counts one step (a definition when later is false, one of the four later phases of a
     * class otherwise), reports the percentage and lets other threads run; answers the
     * listener's answer (true without a listener).
     */
    public static boolean advanceProgress(boolean later) {
        progressDone += later ? (100 - defineShare) / 4 : defineShare;
        boolean go = true;
        if (listener != null && progressTotal > 0) {
            go = listener.setProgress(progressDone * 100 / progressTotal);
            if (!go) {
                cancelled = true;
            }
        }
        Thread.yield();
        return go;
    }

    /** Whether the listener has asked to stop (the run stops before its next class). */
    public static boolean isCancelled() {
        return cancelled;
    }

    /** Ends progress reporting: the listener sees 100 and is forgotten. */
    public static void endProgress() {
        if (listener != null) {
            listener.setProgress(100);
        }
        listener = null;
    }

    /** The code generator's options word of the run. */
    public static void setOptions(int word) {
        options = word;
    }

    /** The options word of the run. */
    public static int options() {
        return options;
    }

    /** Starts swapping class data to store for the classes defined from now on. */
    public static synchronized void setSwapStreams(SwapStore store) {
        swap = store;
    }

    /** Stops swapping (the driver closes and deletes the store). */
    public static synchronized void clearSwapStreams() {
        swap = null;
    }

    /** Whether class data is being swapped. */
    public static boolean isSwapping() {
        return swap != null;
    }

    /** Writes a just-defined class's data to the swap store and drops it. */
    public static void swapOut(ClassDescriptor c) {
        if (swap != null) {
            try {
                ClassSwap.swapOut(c, swap);
            } catch (IOException e) {
                throw new Error("swap file: " + e.getMessage());
            }
        }
    }

    /** Reads a class's swapped data back for the phase about to run. */
    public static void swapIn(ClassDescriptor c) {
        if (swap != null) {
            try {
                ClassSwap.swapIn(c, swap);
            } catch (IOException e) {
                throw new Error("swap file: " + e.getMessage());
            }
        }
    }

    /** Drops a class's swapped data again once the phase is over. */
    public static void dropSwappedData(ClassDescriptor c) {
        if (swap != null) {
            ClassSwap.drop(c);
        }
    }

    /** Clears the per-run state: the run's class table, name-table dynamic parts and the verifier. */
    public static synchronized void resetState() {
        firstRefusal = null;
        refusals = 0;
        firstVerifyRefusal = null;
        verifyRefusals = 0;
        firstSystemRefusal = null;
        systemRefusals = 0;
        VM.clearLoadedClasses();
        VM.clearDynamicNames();
        verifier = null;
    }

    /** Defines a class from a range of bytes. */
    public static synchronized ClassDescriptor defineClass(String name, byte[] b, int offset, int length) {
        return define(name, new ClassFileInput(b, offset, length));
    }

    /** Define phase: registers (or finds) the class and parses its file once. */
    public static synchronized ClassDescriptor define(String name, ClassFileInput in) {
        ClassDescriptor c = null;
        try {
            c = VM.loadClass(name, true);
            if (c == null) {
                throw Linkage.classNotFound(name);
            }
            checkPackage(name);
            if (c.flags == 0) {
                c.flags = ClassDescriptor.LOADED;
                ClassFileParser.parseClass(in, c);
                swapOut(c);
                advanceProgress(false);
            }
        } catch (OutOfMemoryError e) {
            if (swap != null) {
                out().println("Dravo Warning: Out of memory. Unable to define class '" + name + "'.");
            }
            throw e;
        } catch (Throwable t) {
            if (c == null) {
                out().println("Dravo Warning: define " + name + ": " + t.getMessage());
                noteRefusal("define " + name + ": " + t.getMessage(), t);
            } else {
                reportFailure(t, c, "define");
            }
        }
        return c;
    }

    /**
     * Refuses classes of the system packages unless the image is being built. The refusal is
     * the class's alone: it fails as a class the runtime lacks, and the run goes on.
     */
    static void checkPackage(String name) {
        if (!systemPackages && (name.startsWith("java.") || name.startsWith("javax."))) {
            throw Linkage.systemPackageRefused(name);
        }
    }

    /**
     * The common failure path: the warning line, link state -1 and the stored error. A class
     * given by a class file is counted as refused (refusedClasses) unless it failed after its
     * definition for want of a class or member that is missing (a verify error, though thrown
     * as a missing class is, is counted apart, and so is a class file of a system package).
     */
    public static void reportFailure(Throwable t, ClassDescriptor c, String phase) {
        String words = phase + " " + c.name + ": " + t.getMessage();
        out().println("Dravo Warning: " + words);
        c.size = ClassDescriptor.STATE_FAILED;
        c.interfaceNamesOrError = t;
        if ("define".equals(phase) || ((c.flags & ClassDescriptor.LOADED) != 0
                && (!Linkage.isLinkFailure(t) || Linkage.isVerifyError(t)))) {
            noteRefusal(words, t);
        }
    }

    /** Throws when a referenced class is unusable; a class never defined passes when optional. */
    public static void checkLinked(ClassDescriptor c, boolean optional) {
        if (c.size == ClassDescriptor.STATE_REGISTERED) {
            if (optional) {
                return;
            }
            throw Linkage.classNotFound(c.name);
        }
        if (c.size < 0) {
            Throwable t = c.failure();
            if (t instanceof Error) {
                throw (Error) t;
            }
            throw Linkage.classNotFound(c.name);
        }
    }

    /** Prepare phase for one class (and first for what it stands on). */
    public static void prepare(ClassDescriptor c) {
        if ((c.flags & ClassDescriptor.LAID_OUT) != 0 || (c.size < 0 && !c.isArray())) {
            return;
        }
        if (c.isArray()) {
            ClassDescriptor e = c;
            while (e.isArray()) {
                e = e.superclass;
            }
            c.flags |= (e.flags & ClassDescriptor.ACC_PUBLIC) | ClassDescriptor.LAID_OUT;
            c.size = e.size < 0 ? e.size : ClassLayout.ARRAY_HEADER_SIZE;
            return;
        }
        if ((c.flags & ClassDescriptor.PREPARING) != 0) {
            c.superclass = VM.loadClass("java.lang.Object", false);
            c.interfaces = null;
            throw Linkage.circularSuperClass(c.name);
        }
        try {
            c.flags |= ClassDescriptor.PREPARING;
            String superName = c.pendingSuperName;
            if (superName == null && !c.isRootClass()) {
                throw new Error("no superclass");
            }
            if (superName != null) {
                ClassDescriptor s = VM.loadClass(superName, false);
                if (s == null) {
                    throw Linkage.classNotFound(superName);
                }
                c.pendingSuperName = null;
                c.superclass = s;
                prepare(s);
                checkLinked(s, false);
            }
            if (c.interfaceNamesOrError instanceof String[]) {
                String[] names = (String[]) c.interfaceNamesOrError;
                c.interfaceNamesOrError = null;
                ClassDescriptor[] list = new ClassDescriptor[names.length];
                int n = 0;
                for (int i = 0; i < names.length; i++) {
                    ClassDescriptor x = VM.loadClass(names[i], false);
                    if (x == null) {
                        throw Linkage.classNotFound(names[i]);
                    }
                    prepare(x);
                    checkLinked(x, true);
                    if (x.size != ClassDescriptor.STATE_REGISTERED) {
                        list[n++] = x;
                    }
                }
                if (n < list.length) {
                    ClassDescriptor[] shorter = new ClassDescriptor[n];
                    System.arraycopy(list, 0, shorter, 0, n);
                    list = shorter;
                }
                c.interfaces = list;
            }
            swapIn(c);
            ClassLayout.layoutClass(c);
            dropSwappedData(c);
        } catch (OutOfMemoryError e) {
            throw e;
        } catch (Throwable t) {
            c.flags &= ~(ClassDescriptor.PREPARING | ClassDescriptor.LAID_OUT);
            reportFailure(t, c, "prepare");
        }
    }

    /** Verify phase for one class, after its superclass. */
    public static void verify(ClassDescriptor c) {
        if (c.isArray() || (c.flags & ClassDescriptor.VERIFYING) != 0 || c.size < 0) {
            return;
        }
        c.flags |= ClassDescriptor.VERIFYING;
        ClassDescriptor s = c.superclass;
        if (s != null) {
            verify(s);
            if (s.size < 0) {
                Throwable t = s.failure();
                reportFailure(t != null ? t : Linkage.classNotFound(s.name), c, "verify");
                return;
            }
        }
        try {
            if (verifier == null) {
                verifier = new Verifier();
            }
            swapIn(c);
            verifier.verifyClass(c);
            dropSwappedData(c);
        } catch (OutOfMemoryError e) {
            throw e;
        } catch (Throwable t) {
            reportFailure(t, c, "verify");
        }
    }

    /** Compile phase for one class: the superclass and interfaces first, then the back end. */
    public static void compile(ClassDescriptor c) {
        if ((c.flags & ClassDescriptor.PREPARED) != 0 || c.size < 0) {
            return;
        }
        c.flags |= ClassDescriptor.PREPARED;
        if (c.superclass != null) {
            compile(c.superclass);
        }
        if (!c.isArray()) {
            ClassDescriptor[] list = c.interfaces;
            for (int i = 0; list != null && i < list.length; i++) {
                compile(list[i]);
            }
            try {
                swapIn(c);
            } catch (OutOfMemoryError e) {
                throw e;
            } catch (Error e) {
                reportFailure(e, c, "compile");
                return;
            }
            c.noArgConstructor = 0;
            if (backEnd != null) {
                backEnd.compileClass(c);
            }
        }
        c.constantPool = null;
        if (c.size < 0 && c.failure() instanceof OutOfMemoryError) {
            c.size = ClassDescriptor.STATE_FAILED_MEMORY;
        }
    }

    /** Finish phase: the DispatchTable, then the finished state. */
    static void finish(ClassDescriptor c) {
        try {
            ClassLayout.buildDispatchTable(c);
            c.flags |= ClassDescriptor.FINISHED;
        } catch (OutOfMemoryError e) {
            throw e;
        } catch (Throwable t) {
            reportFailure(t, c, "finish");
        }
    }

    /**
     * Runs prepare, verify, compile and finish over the classes of the current run. A run the
     * listener has cancelled stops before its next class: the driver then fails the whole run,
     * so nothing the later classes would add is wanted.
     */
    public static synchronized void linkAll() {
        // Progress counts the classes defined from class files, not the names they refer to.
        int count = VM.loadedClassCount();
        boolean[] defined = new boolean[count];
        for (int k = 0; k < count; k++) {
            ClassDescriptor c = VM.loadedClassAt(k);
            defined[k] = c != null && !c.isArray() && (c.flags & ClassDescriptor.LOADED) != 0;
        }
        // Classes that were defined are prepared before the names never defined are marked
        // missing, so a subclass of a missing class is told which class was not found.
        for (int k = 0; k < VM.loadedClassCount() && !cancelled; k++) {
            ClassDescriptor c = VM.loadedClassAt(k);
            if (c != null && (c.flags & ClassDescriptor.LOADED) != 0) {
                prepare(c);
                advanceFor(defined, k);
            }
        }
        if (cancelled) {
            return;
        }
        missingNames = new StringBuffer();
        systemNames = new StringBuffer();
        unfoundNames = 0;
        for (int k = 0; k < VM.loadedClassCount(); k++) {
            ClassDescriptor c = VM.loadedClassAt(k);
            if (c == null || (c.flags & ClassDescriptor.LOADED) != 0) {
                continue;
            }
            StringBuffer names;
            if (c.size == ClassDescriptor.STATE_REGISTERED) {
                // A reference to it is a reference to a class the runtime does not have.
                reportFailure(new NoClassDefFoundError("missing class"), c, "prepare");
                unfoundNames++;
                names = missingNames;
            } else if (Linkage.isSystemPackageRefusal(c.failure())) {
                names = systemNames;
            } else {
                continue;
            }
            // A class of a system package the suite brought fails as one the runtime does not
            // have: it stays a failed class of the run with its own error, as a missing one is,
            // and a lookup by name finds no class there.
            c.flags |= ClassDescriptor.LOADED | ClassDescriptor.ABSENT;
            names.append(names.length() == 0 ? "" : ", ").append(c.name);
        }
        CodeWriter w = CodeWriter.getCurrent();
        w.closeStatics();
        for (int k = 0; k < VM.loadedClassCount() && !cancelled; k++) {
            ClassDescriptor c = VM.loadedClassAt(k);
            if (c != null) {
                verify(c);
                advanceFor(defined, k);
            }
        }
        for (int k = 0; k < VM.loadedClassCount() && !cancelled; k++) {
            ClassDescriptor c = VM.loadedClassAt(k);
            if (c != null) {
                compile(c);
                if (swap != null) {
                    ClassSwap.forget(c);
                }
                w.registerClass(c);
                advanceFor(defined, k);
            }
        }
        for (int k = 0; k < VM.loadedClassCount() && !cancelled; k++) {
            ClassDescriptor c = VM.loadedClassAt(k);
            if (c != null && c.size >= 0 && (c.flags & ClassDescriptor.FINISHED) == 0) {
                finish(c);
            }
            advanceFor(defined, k);
        }
        if (backEnd != null && !cancelled) {
            backEnd.finishRun();
        }
    }

    /** One later step of class k when it was defined from a class file. */
    private static void advanceFor(boolean[] defined, int k) {
        if (k < defined.length && defined[k]) {
            advanceProgress(true);
        }
    }

    /** The verifier of the run, or null (for diagnostics in tests). */
    static Verifier verifier() {
        return verifier;
    }

}
