/*
 * Test set-up shared by the compiler tests: a fresh host VM with our own class library
 * defined and linked as image classes, the image then sealed so that test classes are
 * handled as on the device, and the compiler's messages captured.
 */
package com.zelk.compiler;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

final class Harness {
    private static ByteArrayOutputStream log = new ByteArrayOutputStream();

    private Harness() {
    }

    /** The preverified class library jar. */
    static Path classesJar() {
        String p = System.getenv("ZELK_CLASSES_JAR");
        if (p == null) {
            throw new IllegalStateException("ZELK_CLASSES_JAR is not set");
        }
        return Paths.get(p);
    }

    /** The shared folder with the real suites. */
    static Path sharedDir() {
        String p = System.getenv("ZELK_SHARED_DIR");
        if (p == null) {
            throw new IllegalStateException("ZELK_SHARED_DIR is not set");
        }
        return Paths.get(p);
    }

    /** The class files of a jar by dotted class name, in entry order. */
    static Map<String, byte[]> readClasses(Path jar) throws IOException {
        Map<String, byte[]> out = new LinkedHashMap<>();
        try (ZipFile z = new ZipFile(jar.toFile())) {
            for (ZipEntry e : java.util.Collections.list(z.entries())) {
                String n = e.getName();
                if (n.endsWith(".class")) {
                    try (InputStream in = z.getInputStream(e)) {
                        out.put(n.substring(0, n.length() - 6).replace('/', '.'), in.readAllBytes());
                    }
                }
            }
        }
        return out;
    }

    /** A fresh VM in image mode with messages captured. */
    static void freshVm() {
        VM.reset();
        BytecodeCompiler.resetState();
        log = new ByteArrayOutputStream();
        BytecodeCompiler.setOutput(new PrintStream(log, true));
        BytecodeCompiler.setSystemPackagesAllowed(true);
        CodeWriter.setCurrent(new CodeWriter());
    }

    /** Fresh VM, the library defined and linked as the image, then sealed for device-mode classes. */
    static void bootLibrary() throws IOException {
        freshVm();
        Map<String, byte[]> lib = readClasses(classesJar());
        for (Map.Entry<String, byte[]> e : lib.entrySet()) {
            BytecodeCompiler.defineClass(e.getKey(), e.getValue(), 0, e.getValue().length);
        }
        BytecodeCompiler.linkAll();
        VM.seal();
        BytecodeCompiler.setSystemPackagesAllowed(false);
        CodeWriter.setCurrent(new CodeWriter());
    }

    /** Fresh VM with the library and the given stand-in API classes as the image, then sealed. */
    static void bootWithApi(Map<String, byte[]> api) throws IOException {
        freshVm();
        Map<String, byte[]> image = new LinkedHashMap<>(readClasses(classesJar()));
        image.putAll(api);
        defineAndLink(image);
        if (!failures().isEmpty()) {
            throw new IllegalStateException("the image does not link: " + failures());
        }
        VM.seal();
        BytecodeCompiler.setSystemPackagesAllowed(false);
        CodeWriter.setCurrent(new CodeWriter());
    }

    /** Defines classes (dotted name to bytes) and links the run; returns the descriptors. */
    static Map<String, ClassDescriptor> defineAndLink(Map<String, byte[]> classes) {
        Map<String, ClassDescriptor> out = new LinkedHashMap<>();
        for (Map.Entry<String, byte[]> e : classes.entrySet()) {
            out.put(e.getKey(), BytecodeCompiler.defineClass(e.getKey(), e.getValue(), 0, e.getValue().length));
        }
        BytecodeCompiler.linkAll();
        return out;
    }

    /** Defines and links assembled classes. */
    static Map<String, ClassDescriptor> defineAndLink(ClassFileAssembler... classes) {
        Map<String, byte[]> m = new LinkedHashMap<>();
        for (ClassFileAssembler a : classes) {
            m.put(a.name.replace('/', '.'), a.bytes());
        }
        return defineAndLink(m);
    }

    /** The compiler's messages so far. */
    static String output() {
        return log.toString();
    }

    /** The message of a class's stored error, or null when it did not fail. */
    static String failure(ClassDescriptor c) {
        Throwable t = c.failure();
        return t == null ? null : t.getMessage();
    }

    /** The classes of the current run that failed, with their messages. */
    static List<String> failures() {
        List<String> out = new ArrayList<>();
        for (int k = 0; k < VM.loadedClassCount(); k++) {
            ClassDescriptor c = VM.loadedClassAt(k);
            if (c != null && c.failure() != null) {
                out.add(c.name + ": " + c.failure().getMessage());
            }
        }
        return out;
    }
}
