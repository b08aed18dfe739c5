/*
 * The class source of a suite whose classes the compiler defined from its JAR: resources are
 * read from the JAR, class files are never handed out as resources.
 */
package com.zelk.loader;

import com.zelk.io.ZipArchiveReader;
import com.zelk.system.JarClassSource;

public final class ClassFileSource extends JarClassSource {
    /** A class source over the suite's archive. */
    public ClassFileSource(ZipArchiveReader jar) {
        super(jar);
    }
}
