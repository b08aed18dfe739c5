/*
 * Thrown when compiled code cannot be placed: code space, stack-map tables, statics areas or
 * branch ranges are exhausted. It is an OutOfMemoryError so that no compiler phase absorbs it;
 * it ends the compilation of the class that hit it.
 */
package com.zelk.compiler;

public class CodeSpaceError extends OutOfMemoryError {
    /** Creates the error with its reason. */
    public CodeSpaceError(String message) {
        super(message);
    }
}
