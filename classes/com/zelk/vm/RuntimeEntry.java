/*
 * The runtime entry points that the compiler refers to by number; the VM facade turns a
 * number into the entry's address (a real address on the device, a symbolic one on the host).
 */
package com.zelk.vm;

public final class RuntimeEntry {
    public static final int THROW_NULL_POINTER = 0;
    public static final int THROW_INDEX_OUT_OF_BOUNDS = 1;
    public static final int THROW_DIVIDE_BY_ZERO = 2;
    public static final int THROW_INCOMPATIBLE_CLASS_CHANGE = 3;
    public static final int THROW_CLASS_CAST = 4;
    public static final int THROW_NO_CLASS_DEF = 5;
    /** The entries' symbol names, indexed by number. */
    public static final String[] NAMES = {
        "throwNullPointer", "throwIndexOutOfBounds", "throwDivideByZero",
        "throwIncompatibleClassChange", "throwClassCast", "throwNoClassDef",
        // the entries generated code calls besides the throwing ones
        "checkStackLimit", "checkStackLimitFor", "monitorEnter", "monitorExit",
        "initializeClass", "checkTimeSlice", "timeSliceFlag", "throwException",
        "lookupInterfaceMethod", "allocateObject", "allocateArray", "allocateMultiArray",
        "isInstanceOf", "checkCast", "checkArrayStore", "intDivide", "intRemainder",
        "longAdd", "longSubtract", "longMultiply", "longDivide", "longRemainder", "longAnd",
        "longOr", "longXor", "longNegate", "longShiftLeft", "longShiftRight",
        "longUnsignedShiftRight", "longCompare", "floatAdd", "floatSubtract", "floatMultiply",
        "floatDivide", "floatRemainder", "floatNegate", "intToFloat", "longToFloat",
        "floatToInt", "floatToLong", "floatCompareL", "floatCompareG", "doubleAdd",
        "doubleSubtract", "doubleMultiply", "doubleDivide", "doubleRemainder", "doubleNegate",
        "intToDouble", "longToDouble", "floatToDouble", "doubleToInt", "doubleToLong",
        "doubleToFloat", "doubleCompareL", "doubleCompareG", "saveNativeCallState",
        // data words compiled code reads: the running thread's record (inline lock paths)
        "currentThreadWord",
        // the address of the heap's allocation words (inline allocation)
        "allocationWords",
        // System.arraycopy's fast path
        "copyArray",
        // the interface lookup of call sites that test the first interface block inline
        "lookupInterfaceBeyondFirst",
        // calls of code at an address that the image's own code makes (constructors, the
        // static initialisers and the start method)
        "callFunction",
    };

    /** Constants only. */
    private RuntimeEntry() {
    }
}
