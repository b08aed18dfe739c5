/*
 * The layer between the plain code writer and the image builders; it adds no state and only
 * fixes the number of dispatch slots that the image builders start from.
 */
package com.zelk.compiler;

public abstract class CodeWriterSlots extends CodeWriter {
    /** Dispatch slots of a code writer: three of Object and the writer operations. */
    public static final int SLOT_COUNT = 31;
}
