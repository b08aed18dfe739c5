/*
 * The class source of a suite read straight from its JAR: resources are the archive's entries,
 * matched by exact name. An entry that cannot be read counts as missing.
 */
package com.zelk.system;

import com.zelk.io.JarLookup;
import com.zelk.io.ZipArchiveReader;
import java.io.IOException;
import java.io.InputStream;

public class JarClassSource extends ClassSource {
    /** The suite's archive. */
    private final ZipArchiveReader jar;

    /** A class source over the archive jar. */
    public JarClassSource(ZipArchiveReader jar) {
        this.jar = jar;
    }

    /** The archive behind this source. */
    public ZipArchiveReader archive() {
        return jar;
    }

    /** The entry as a stream of its bytes, or null when missing or unreadable. */
    protected InputStream openEntry(String name) {
        try {
            return JarLookup.openJarEntry(jar, name, false);
        } catch (IOException e) {
            return null;
        }
    }
}
