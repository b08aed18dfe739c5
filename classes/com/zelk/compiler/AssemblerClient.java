/*
 * What the instruction encoder asks of the code generator it serves while it emits frames,
 * switches code areas and writes literal pools. The code generator implements it; tests use
 * small stand-ins.
 */
package com.zelk.compiler;

public interface AssemblerClient {
    /**
     * Address of a runtime entry point or VM word by its name ("checkStackLimit",
     * "checkStackLimitFor", "monitorEnter", "monitorExit", "initializeClass",
     * "throwIncompatibleClassChange", "throwNoClassDef", "checkTimeSlice", "timeSliceFlag").
     */
    int entryAddress(String name);

    /**
     * Computes the stack map of the current state for a call returning to returnAddress and
     * records it with ArmFrame.recordMap; a negative depth d is the epilogue's map: the
     * single bit ~d when the method returns a reference, else the empty map.
     */
    void recordStackMap(int returnAddress, int depth);

    /** The class constant of the method being compiled (locked by static synchronized methods). */
    Object classConstant();

    /** Hands over the position and marker of the exception-table literal just written. */
    void exceptionTableLiteral(int site, int marker);

    /**
     * Bytes the rest of the method may need: 10 per bytecode byte still to translate (plus 8 per
     * constant a static initialiser stores, and 8 more) and 12 per operand-stack word.
     */
    int remainingCodeEstimate();

    /**
     * The method continues in a new code area: [pieceStart, pieceEnd) is finished and code goes
     * on at newStart (open exception-table records end and restart; code ranges are registered).
     */
    void codeAreaSwitched(int pieceStart, int pieceEnd, int newStart);
}
