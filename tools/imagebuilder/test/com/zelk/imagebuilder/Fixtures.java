/*
 * Shared set-up of the image builder's tests: the library jar, the rule files of the source
 * tree, a build of the library kept for all tests, and small class files compiled in memory.
 */
package com.zelk.imagebuilder;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.net.URI;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import javax.tools.FileObject;
import javax.tools.ForwardingJavaFileManager;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.SimpleJavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

final class Fixtures {
    private static Main.Build library;

    private Fixtures() {
    }

    /** A path below the source tree. */
    static Path source(String rel) {
        String p = System.getenv("ZELK_SOURCE_DIR");
        if (p == null) {
            throw new IllegalStateException("ZELK_SOURCE_DIR is not set");
        }
        return Paths.get(p).resolve(rel);
    }

    /** The preverified library jar. */
    static Path classesJar() {
        String p = System.getenv("ZELK_CLASSES_JAR");
        if (p == null) {
            throw new IllegalStateException("ZELK_CLASSES_JAR is not set");
        }
        return Paths.get(p);
    }

    /** A fresh build of the library with the rule files of the source tree. */
    static Main.Build buildLibrary() throws IOException {
        return Main.build(Main.readClasses(classesJar()),
            NativeTable.read(source("tools/imagebuilder/natives.tbl")),
            ApiRules.read(source("tools/imagebuilder/api.rules")),
            Main.readProperties(source("tools/imagebuilder/properties.txt")));
    }

    /** One build of the library shared by the tests that only read it. */
    static synchronized Main.Build library() throws IOException {
        if (library == null) {
            library = buildLibrary();
        }
        return library;
    }

    /** Compiles Java sources (name to text) in memory; returns the class files by dotted name. */
    static Map<String, byte[]> compile(Map<String, String> sources) {
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        Map<String, ByteArrayOutputStream> out = new HashMap<>();
        StandardJavaFileManager std = javac.getStandardFileManager(null, null, null);
        ForwardingJavaFileManager<StandardJavaFileManager> fm = new ForwardingJavaFileManager<>(std) {
            @Override
            public JavaFileObject getJavaFileForOutput(Location l, String name, JavaFileObject.Kind k, FileObject s) {
                return new SimpleJavaFileObject(URI.create("mem:///" + name.replace('.', '/') + ".class"), k) {
                    @Override
                    public OutputStream openOutputStream() {
                        ByteArrayOutputStream b = new ByteArrayOutputStream();
                        out.put(name.replace('/', '.'), b);
                        return b;
                    }
                };
            }
        };
        List<JavaFileObject> units = new ArrayList<>();
        for (Map.Entry<String, String> e : sources.entrySet()) {
            units.add(new SimpleJavaFileObject(URI.create("mem:///" + e.getKey().replace('.', '/') + ".java"),
                    JavaFileObject.Kind.SOURCE) {
                @Override
                public CharSequence getCharContent(boolean ignore) {
                    return e.getValue();
                }
            });
        }
        if (!javac.getTask(null, fm, null, List.of("--release", "8", "-nowarn"), null, units).call()) {
            throw new IllegalStateException("fixture sources do not compile");
        }
        Map<String, byte[]> classes = new HashMap<>();
        out.forEach((k, v) -> classes.put(k, v.toByteArray()));
        return classes;
    }
}
