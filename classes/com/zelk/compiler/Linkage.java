/*
 * The link context (the class and method being linked) and the errors raised while classes
 * are defined and linked. Each operation returns the error so that callers write
 * "throw Linkage.x(...)"; the texts are the system's own and callers match them.
 */
package com.zelk.compiler;

import com.zelk.vm.VM;

public final class Linkage {
    private static String contextClass;
    private static int contextMethod;

    /** Static operations only. */
    private Linkage() {
    }

    /** Sets the class name and method name key quoted in linkage errors (null, 0 to clear). */
    public static void setLinkContext(String className, int methodNameKey) {
        contextClass = className;
        contextMethod = methodNameKey;
    }

    /** The class name of the link context, or null. */
    public static String contextClass() {
        return contextClass;
    }

    /** The name of a method-name key, or "?" when the key is unknown. */
    public static String methodName(int key) {
        return keyText(VM.METHOD_NAMES, key);
    }

    /** The name of a field-name key, or "?" when the key is unknown. */
    public static String fieldName(int key) {
        return keyText(VM.FIELD_NAMES, key);
    }

    /** Decodes a key of a name table into text. */
    private static String keyText(int table, int key) {
        int len = VM.nameBytes(table, key, null);
        if (len < 0) {
            return "?";
        }
        byte[] b = new byte[len];
        VM.nameBytes(table, key, b);
        return com.zelk.vm.NameTable.fromUtf8(b);
    }

    /** The suffix naming where the failing link was used, or the empty string. */
    private static String used() {
        if (contextClass == null) {
            return "";
        }
        String s = " (used in " + contextClass;
        if (contextMethod != 0) {
            s = s + "." + methodName(contextMethod);
        }
        return s + ")";
    }

    /** The texts of the linkage errors about members, which callers match. */
    private static final String[] MEMBER_FAILURES = {
        "abstract method called: ", "method not found: ", "field not found: ", "incompatible class change in "
    };

    /**
     * Whether t is a linkage failure of the code being compiled (a class or member it names
     * that is missing or of another kind), not a fault of the compiler itself.
     */
    public static boolean isLinkFailure(Throwable t) {
        if (t instanceof NoClassDefFoundError) {
            return true;
        }
        String text = t.getClass() == Error.class ? t.getMessage() : null;
        for (int i = 0; text != null && i < MEMBER_FAILURES.length; i++) {
            if (text.startsWith(MEMBER_FAILURES[i])) {
                return true;
            }
        }
        return false;
    }

    /** "abstract method called: " error. */
    public static Error abstractMethodError(String className, int nameKey, int signatureKey) {
        return new Error(MEMBER_FAILURES[0] + className + "." + methodName(nameKey)
            + SignatureUtil.toText(signatureKey) + used());
    }

    /** "method not found: " error. */
    public static Error methodNotFound(String className, int nameKey, int signatureKey) {
        return new Error(MEMBER_FAILURES[1] + className + "." + methodName(nameKey)
            + SignatureUtil.toText(signatureKey) + used());
    }

    /** "field not found: " error. */
    public static Error fieldNotFound(String className, int nameKey) {
        return new Error(MEMBER_FAILURES[2] + className + "." + fieldName(nameKey) + used());
    }

    /** "incompatible class change in " error. */
    public static Error incompatibleClassChangeIn(String className) {
        return new Error(MEMBER_FAILURES[3] + className + used());
    }

    /** "class not found: " error. */
    public static NoClassDefFoundError classNotFound(String className) {
        return new NoClassDefFoundError("class not found: " + className + used());
    }

    /** The start of the refusal of a suite's class in a system package. */
    private static final String SYSTEM_PACKAGE = "System packages not allowed for loaded class ";

    /**
     * "System packages not allowed for loaded class " + name: a suite may not add classes to
     * the java and javax packages, so such a class is to the suite one the runtime does not
     * have, and it is thrown as a missing class is (its users get the stub that throws
     * NoClassDefFoundError, as users of an API the runtime lacks do).
     */
    public static NoClassDefFoundError systemPackageRefused(String name) {
        return new NoClassDefFoundError(SYSTEM_PACKAGE + name);
    }

    /**
     * The refusal's words for each of names ("a.B, c.D", as refusedSystemClassNames gives
     * them), joined by "; ".
     */
    public static String systemPackageWords(String names) {
        StringBuffer b = new StringBuffer();
        int start = 0;
        while (start <= names.length()) {
            int comma = names.indexOf(", ", start);
            int end = comma < 0 ? names.length() : comma;
            b.append(b.length() == 0 ? "" : "; ").append(SYSTEM_PACKAGE).append(names.substring(start, end));
            if (comma < 0) {
                break;
            }
            start = comma + 2;
        }
        return b.toString();
    }

    /** Whether t is the refusal of a class in a system package (systemPackageRefused). */
    public static boolean isSystemPackageRefusal(Throwable t) {
        return t instanceof NoClassDefFoundError && t.getMessage() != null && t.getMessage().startsWith(SYSTEM_PACKAGE);
    }

    /** "circular super class: " error. */
    public static Error circularSuperClass(String className) {
        return new Error("circular super class: " + className);
    }

    /** "class format error in " + the class being linked. */
    public static Error classFormatError() {
        return new Error("class format error in " + contextClass);
    }

    /** "class format error in " + the class being linked + ": " + what is wrong. */
    public static Error classFormatError(String why) {
        return new Error("class format error in " + contextClass + ": " + why);
    }

    /** "verify error " + n + " in " + the class being linked. */
    public static NoClassDefFoundError verifyError(int n) {
        return new NoClassDefFoundError(VERIFY_ERROR + n + " in " + contextClass);
    }

    /** The start of a verify error's text. */
    private static final String VERIFY_ERROR = "verify error ";

    /**
     * Whether t is the verifier's refusal of a class's bytecode, which is thrown as a
     * NoClassDefFoundError as a missing class is, but is a fault of the class itself.
     */
    public static boolean isVerifyError(Throwable t) {
        return t instanceof NoClassDefFoundError && t.getMessage() != null && t.getMessage().startsWith(VERIFY_ERROR);
    }
}
