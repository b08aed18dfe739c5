/*
 * Compiles copies of library sources on the host JDK so their algorithms can be checked
 * against the JDK: each copy moves to a package of its own, the library classes it names are
 * renamed (Double to ZDouble and so on) so they do not meet the JDK's, and its natives get
 * host bodies. The copies are compiled once per test run and loaded in one class loader.
 */
package com.zelk.library;

import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;

final class LibraryCopies {
    static final String PACKAGE = "zelk.copy";

    /** Library class name -> name of its copy. */
    private static final Map<String, String> RENAMES = new LinkedHashMap<>();
    /** Host bodies for the natives of the copies. */
    private static final Map<String, String> NATIVES = new LinkedHashMap<>();
    /** Source files copied, relative to classes/. */
    private static final String[] SOURCES = {
        "java/lang/Integer.java", "java/lang/Long.java", "java/lang/Short.java", "java/lang/Byte.java",
        "java/lang/Character.java", "java/lang/Double.java", "java/lang/Float.java", "java/lang/Math.java",
        "java/util/Hashtable.java", "java/util/Vector.java", "java/util/Random.java",
        "com/zelk/system/TextUtil.java", "com/zelk/io/CharConv.java", "com/zelk/io/CharConvUTF8.java",
        "com/zelk/io/CharConvISO88591.java",
    };

    static {
        for (String n : new String[] {"Integer", "Long", "Short", "Byte", "Character", "Double", "Float", "Math",
                "Hashtable", "Vector", "Random"}) {
            RENAMES.put(n, "Z" + n);
        }
        NATIVES.put("private static native long doubleToRawBits(double value);",
                "private static long doubleToRawBits(double value) { return java.lang.Double.doubleToRawLongBits(value); }");
        NATIVES.put("private static native double rawBitsToDouble(long bits);",
                "private static double rawBitsToDouble(long bits) { return java.lang.Double.longBitsToDouble(bits); }");
        NATIVES.put("private static native int floatToRawBits(float value);",
                "private static int floatToRawBits(float value) { return java.lang.Float.floatToRawIntBits(value); }");
        NATIVES.put("private static native float rawBitsToFloat(int bits);",
                "private static float rawBitsToFloat(int bits) { return java.lang.Float.intBitsToFloat(bits); }");
    }

    private static ClassLoader loader;

    private LibraryCopies() {
    }

    /** The rewritten text of one library source. */
    static String rewrite(String text) {
        text = text.replaceFirst("(?m)^package [\\w.]+;", "package " + PACKAGE + ";\nimport java.util.*;\nimport java.io.*;");
        text = text.replaceAll("(?m)^import (java\\.(util|io)|com\\.zelk)\\.[\\w.]+;", "");
        for (Map.Entry<String, String> e : RENAMES.entrySet()) {
            text = text.replaceAll("(?<![\\w.])" + e.getKey() + "\\b", e.getValue());
            text = text.replaceAll("\\bjava\\.util\\." + e.getKey() + "\\b", e.getValue());
        }
        for (Map.Entry<String, String> e : NATIVES.entrySet()) {
            text = text.replace(e.getKey(), e.getValue());
        }
        if (text.contains(" native ")) {
            throw new IllegalStateException("a native without host body is left in a copy");
        }
        return text;
    }

    /** Compiles the copies (once) and returns their class loader. */
    static synchronized ClassLoader loader() throws IOException {
        if (loader != null) {
            return loader;
        }
        Path src = Path.of(System.getenv("ZELK_SOURCE_DIR"), "classes");
        Path work = Files.createTempDirectory("zelk-copies");
        Path dir = work.resolve("src/" + PACKAGE.replace('.', '/'));
        Files.createDirectories(dir);
        List<String> args = new ArrayList<>(List.of("-nowarn", "-encoding", "UTF-8", "-d", work.resolve("out").toString()));
        for (String s : SOURCES) {
            String text = rewrite(Files.readString(src.resolve(s)));
            String simple = s.substring(s.lastIndexOf('/') + 1, s.length() - 5);
            String name = RENAMES.getOrDefault(simple, simple);
            Path copy = dir.resolve(name + ".java");
            Files.writeString(copy, text);
            args.add(copy.toString());
        }
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        if (javac.run(null, null, null, args.toArray(new String[0])) != 0) {
            throw new IllegalStateException("the copies of the library sources do not compile");
        }
        loader = new URLClassLoader(new URL[] {work.resolve("out").toUri().toURL()}, LibraryCopies.class.getClassLoader());
        return loader;
    }

    /** The copy of a library class by its simple library name. */
    static Class<?> copy(String simpleName) throws Exception {
        return Class.forName(PACKAGE + "." + RENAMES.getOrDefault(simpleName, simpleName), true, loader());
    }

    /** Calls a static method of a copy, unwrapping the exception it throws. */
    static Object call(String simpleName, String method, Class<?>[] types, Object... args) throws Throwable {
        Method m = copy(simpleName).getDeclaredMethod(method, types);
        m.setAccessible(true);
        try {
            return m.invoke(null, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }
}
