/*
 * Where the running suite's class files and resources are read from. The code-image loader
 * installs one when a suite is launched; Class.getResourceAsStream opens entries through it.
 */
package com.zelk.system;

import java.io.InputStream;

public abstract class ClassSource {
    private static ClassSource current;

    /** Makes s the class source of the running suite (null when none runs). */
    public static synchronized void install(ClassSource s) {
        current = s;
    }

    /** The class source of the running suite, or null. */
    public static synchronized ClassSource current() {
        return current;
    }

    /** The resource entry name (canonical, no leading '/') as a stream, or null; class files are refused. */
    public final InputStream openResource(String name) {
        if (name.endsWith(".class")) {
            return null;
        }
        return openEntry(name);
    }

    /** The entry of the suite's archive named name as a stream, or null. */
    protected abstract InputStream openEntry(String name);

    /** Throws ClassNotFoundException with the name as its message. */
    public static void throwClassNotFoundFor(String name) throws ClassNotFoundException {
        throw new ClassNotFoundException(name);
    }
}
