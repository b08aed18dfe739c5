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
        "com/zelk/io/CharConvISO88591.java", "com/zelk/system/ObjectList.java", "com/zelk/system/AttributeList.java",
        "com/zelk/system/Sorter.java", "java/util/Date.java", "java/util/Calendar.java",
        "java/util/CalendarImpl.java", "java/util/TimeZone.java", "java/util/TimeZoneImpl.java",
        "com/zelk/net/HttpDateParser.java", "com/zelk/net/ParsedUrl.java", "com/zelk/net/HttpResponseReader.java",
        "com/zelk/io/FileNames.java",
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

    /** Static entry points into the copied HTTP parsers, which the fuzz test reaches by reflection. */
    private static final String NET_PROBE = """
        package zelk.copy;
        public final class NetProbe {
            /** Reads a whole response (head as for HEAD): "code message|headers|body" or "IOException: ...". */
            public static java.lang.String response(byte[] data, boolean head) throws Exception {
                HttpResponseReader r = new HttpResponseReader(new java.io.ByteArrayInputStream(data), new byte[256]);
                try {
                    r.readResponse(head);
                    StringBuilder sb = new StringBuilder(r.code + " " + r.message + "|" + r.headers.size() + "|");
                    byte[] b = new byte[97];
                    for (int rounds = 0; ; rounds++) {
                        if (rounds > data.length + 10) {
                            throw new IllegalStateException("the body read does not end");
                        }
                        int n = r.readBody(b, 0, b.length);
                        if (n < 0) {
                            break;
                        }
                        if (n == 0) {
                            throw new IllegalStateException("a body read returned 0");
                        }
                        sb.append(new java.lang.String(b, 0, n, "ISO-8859-1"));
                    }
                    return sb.toString();
                } catch (java.io.IOException e) {
                    return "IOException: " + e.getMessage();
                }
            }
            /** The date's milliseconds, or "IllegalArgumentException". */
            public static java.lang.String date(java.lang.String s) {
                try {
                    return java.lang.Long.toString(HttpDateParser.parse(s));
                } catch (IllegalArgumentException e) {
                    return "IllegalArgumentException";
                }
            }
            /** The URL's parts, or "IllegalArgumentException". */
            public static java.lang.String url(java.lang.String s) {
                try {
                    ParsedUrl u = new ParsedUrl(s);
                    ParsedUrl.resolve(u, "http://h/d/x");
                    return u.toString();
                } catch (IllegalArgumentException e) {
                    return "IllegalArgumentException";
                }
            }
        }
        """;

    /** Static entry points into the copied file-name handling, which the fuzz test reaches by reflection. */
    private static final String FILE_PROBE = """
        package zelk.copy;
        public final class FileProbe {
            /**
             * The name after "file:" through unescaping, the host, the dot-segment rule and the
             * roots (names[i] maps to paths[i]): "host|native path", or the exception's class name.
             */
            public static java.lang.String map(java.lang.String name, java.lang.String[] names, java.lang.String[] paths) {
                ZVector n = new ZVector();
                ZVector p = new ZVector();
                for (int i = 0; i < names.length; i++) {
                    n.addElement(names[i]);
                    p.addElement(paths[i]);
                }
                try {
                    java.lang.String[] split = FileNames.splitHost(FileNames.unescape(name));
                    FileNames.checkDotSegments(split[1]);
                    return split[0] + "|" + FileNames.toNativePath(split[1], n, p);
                } catch (java.io.IOException e) {
                    return "IOException";
                } catch (RuntimeException e) {
                    return e.getClass().getSimpleName();
                }
            }
            /** Whether name matches filter. */
            public static boolean matches(java.lang.String name, java.lang.String filter) {
                return FileNames.matches(name, filter);
            }
            /** The URL form of a path. */
            public static java.lang.String escape(java.lang.String path) {
                return FileNames.escape(path);
            }
        }
        """;

    /** Static entry points into the copied date classes, which the tests reach by reflection. */
    private static final String DATE_PROBE = """
        package zelk.copy;
        public final class DateProbe {
            /** The zone of id (TimeZone.getTimeZone). */
            public static Object zone(String id) { return TimeZone.getTimeZone(id); }
            /** getID, getRawOffset and useDaylightTime of the zone of id. */
            public static Object[] describe(String id) {
                TimeZone z = TimeZone.getTimeZone(id);
                return new Object[] {z.getID(), z.getRawOffset(), z.useDaylightTime()};
            }
            /** The default zone, and the available IDs twice. */
            public static Object[] defaults() {
                return new Object[] {TimeZone.getDefault(), TimeZone.getAvailableIDs(), TimeZone.getAvailableIDs()};
            }
            /** The 15 field slots of a calendar of zone id at time t. */
            public static int[] fields(long t, String id) {
                Calendar c = Calendar.getInstance(TimeZone.getTimeZone(id));
                c.setTime(new Date(t));
                int[] f = new int[15];
                for (int i = 0; i < 15; i++) {
                    f[i] = c.get(i);
                }
                return f;
            }
            /**
             * A calendar of zone id at time t, then set with (field, value) pairs: its time
             * and then its 15 field slots.
             */
            public static long[] setFields(long t, String id, int[] pairs) {
                Calendar c = Calendar.getInstance(TimeZone.getTimeZone(id));
                c.setTime(new Date(t));
                for (int i = 0; i < pairs.length; i += 2) {
                    c.set(pairs[i], pairs[i + 1]);
                }
                long[] r = new long[16];
                r[0] = c.getTime().getTime();
                for (int i = 0; i < 15; i++) {
                    r[i + 1] = c.get(i);
                }
                return r;
            }
            /** Date.toString of t (default zone). */
            public static String text(long t) { return new Date(t).toString(); }
            /** getOffset of the zone of id. */
            public static int offset(String id, int era, int year, int month, int day, int dow, int ms) {
                return TimeZone.getTimeZone(id).getOffset(era, year, month, day, dow, ms);
            }
            /** equals, before and after of two calendars at times a and b in zones za and zb. */
            public static boolean[] compare(long a, Object za, long b, Object zb) {
                Calendar ca = Calendar.getInstance((TimeZone) za);
                ca.setTime(new Date(a));
                Calendar cb = Calendar.getInstance((TimeZone) zb);
                cb.setTime(new Date(b));
                return new boolean[] {ca.equals(cb), ca.before(cb), ca.after(cb), ca.before(new Date(b + 1))};
            }
            /** Date equals and hashCode against another Date. */
            public static int[] dateIdentity(long a, long b) {
                Date x = new Date(a);
                return new int[] {x.equals(new Date(b)) ? 1 : 0, x.hashCode(), x.equals(Long.valueOf(a)) ? 1 : 0};
            }
        }
        """;

    /** The package of the copies of the stream classes and the converters they use. */
    static final String IO_PACKAGE = "zelk.copy.io";
    /** Stream sources copied into IO_PACKAGE, relative to classes/. */
    private static final String[] IO_SOURCES = {
        "java/io/InputStream.java", "java/io/OutputStream.java", "java/io/ByteArrayInputStream.java",
        "java/io/ByteArrayOutputStream.java", "java/io/DataInput.java", "java/io/DataOutput.java",
        "java/io/DataInputStream.java", "java/io/DataOutputStream.java", "java/io/PrintStream.java",
        "java/io/Reader.java", "java/io/Writer.java", "java/io/InputStreamReader.java",
        "java/io/OutputStreamWriter.java", "com/zelk/io/DataInputOutputBase.java", "com/zelk/vm/ModifiedUtf8.java",
        "com/zelk/io/CharConv.java", "com/zelk/io/CharConvISO88591.java", "com/zelk/io/CharConvUTF8.java", "com/zelk/io/InputStreamBase.java",
        "com/zelk/io/FastByteArrayInputStream.java", "com/zelk/io/OutputStreamBase.java",
        "com/zelk/io/ByteBufferOutputStream.java", "com/zelk/io/Base64Codec.java",
        "com/zelk/io/Base64LineCodec.java",
    };

    /** The package of the copies of the event classes, with a host stand-in for the runtime. */
    static final String EVENT_PACKAGE = "zelk.copy.event";
    /** Event sources copied into EVENT_PACKAGE, relative to classes/. */
    private static final String[] EVENT_SOURCES = {
        "com/zelk/system/SignalEvent.java", "com/zelk/system/NativeEventQueue.java",
        "com/zelk/system/EventDispatcher.java", "com/zelk/system/SystemEventSink.java",
        "com/zelk/system/PlayerEventSink.java",
    };
    /** What the event classes ask of the runtime, recorded for the tests. */
    private static final String EVENT_STUB = """
        package zelk.copy.event;
        public final class VMRuntime {
            public static int pendingRaised;
            public static final java.util.List<Object> pinned = new java.util.ArrayList<>();
            static Object pin(Object o) { pinned.add(o); return o; }
            static int arrayDataAddress(Object a) { return 0x1000; }
            static void signalEventsPending() { pendingRaised++; }
            static void registerSignalEvent(Object e) { }
            static void unregisterSignalEvent(Object e) { }
            static boolean monitorWait(Object o, long micros) { return false; }
            static void registerEventQueue(Object q) { }
            static void unregisterEventQueue() { }
            static int pushIfRegistered(Object q, int word) { return -1; }
        }
        """;

    /** The package of the copies of String and StringBuffer, which come with host stubs. */
    static final String STRING_PACKAGE = "zelk.copy.str";

    /** Host stand-ins for the runtime and converter classes that String and StringBuffer call. */
    private static final String STUBS = """
        package zelk.copy.str;
        final class VMRuntime {
            static final java.util.List<Object[]> resized = new java.util.ArrayList<>();
            static final java.util.Map<java.lang.String, ZString> interned = new java.util.HashMap<>();
            static char readChar(int address) { throw new IllegalStateException("no image strings on the host"); }
            static void copyChars(int address, char[] dst, int at, int n) { readChar(address); }
            static void terminateByteArray(byte[] b) { }
            static Object resizeArray(Object a, int n) { resized.add(new Object[] {a, n}); return a; }
            /** Interns by text in a host map. */
            static ZString internString(ZString s, boolean add) {
                ZString old = interned.get(s.toString());
                if (old == null && add) { interned.put(s.toString(), s); old = s; }
                return old;
            }
            static void installImageInternTable() { }
            static void setDynamicInternTable(ZString[] table) { }
        }
        /** The JDK's decimal text in place of Integer's package-private digit writers. */
        final class HostDigits {
            static int decimalLength(int i) { return java.lang.Integer.toString(i).length(); }
            static int putDecimal(int i, char[] buf, int end) {
                java.lang.String t = java.lang.Integer.toString(i);
                t.getChars(0, t.length(), buf, end - t.length());
                return end - t.length();
            }
        }
        abstract class CharConv {
            /** The library's name normalisation over host strings. */
            static ZString normalizeName(ZString name) {
                java.lang.String n = name.toString().replace("-", "").replace("_", "").toUpperCase();
                return ZString.lit(n.equals("USASCII") ? "ISO88591" : n);
            }
            static CharConv getDefaultConverter() { return new Utf8(); }
            /** UTF-8 only; other names are unknown here. */
            static CharConv getConverter(ZString name) throws java.io.UnsupportedEncodingException {
                if (!normalizeName(name).toString().equals("UTF8")) {
                    throw new java.io.UnsupportedEncodingException(name.toString());
                }
                return new Utf8();
            }
            /** Bytes to chars. */
            abstract char[] decode(byte[] b, int off, int len);
            /** Chars to bytes. */
            abstract byte[] encode(char[] c, int off, int len, boolean nul);
        }
        final class Utf8 extends CharConv {
            /** UTF-8 decoding by the JDK. */
            char[] decode(byte[] b, int off, int len) {
                return new java.lang.String(b, off, len, java.nio.charset.StandardCharsets.UTF_8).toCharArray();
            }
            /** UTF-8 encoding by the JDK. */
            byte[] encode(char[] c, int off, int len, boolean nul) {
                return new java.lang.String(c, off, len).getBytes(java.nio.charset.StandardCharsets.UTF_8);
            }
        }
        """;

    /** Members added to the copy of String: literals, a printable form and the storage words. */
    private static final String STRING_EXTRAS = """
            /** A String of the copy holding the characters of a host string. */
            public static ZString lit(java.lang.String s) {
                char[] c = s.toCharArray();
                ZString z = new ZString();
                z.initChars(0, c.length, c);
                return z;
            }
            public static ZString property(ZString key) { return null; }
            public java.lang.String toString() { return new java.lang.String(toCharArray()); }
            public char[] storage() { return value; }
            public int offsetWord() { return offset; }
            public static void setLatin1Default(boolean on) { latin1Default = on; }
        }
        """;

    /** Members added to the copy of StringBuffer. */
    private static final String BUFFER_EXTRAS = """
            public java.lang.String toString() { return new java.lang.String(value, 0, count); }
            public char[] storage() { return value; }
            public int sharedCount() { return sharedCount; }
        }
        """;

    /** The copy of String or StringBuffer: both renamed, literals and JDK texts wrapped. */
    static String rewriteStringClass(String text, String extras) {
        text = text.replaceFirst("(?m)^package [\\w.]+;", "package " + STRING_PACKAGE + ";\nimport zelk.copy.*;\nimport java.io.*;");
        text = text.replaceAll("(?m)^import [\\w.]+;", "");
        text = text.replaceAll("(?<![\\w.])StringBuffer\\b", "ZStringBuffer");
        text = text.replaceAll("(?<![\\w.])String\\b", "ZString");
        text = text.replaceAll("\\btoString\\(\\)", "toZString()");
        text = text.replace("obj.toZString()", "ZString.lit(obj.toString())");
        text = text.replace("System.getProperty(", "ZString.property(");
        text = wrapLiterals(text);
        for (String n : new String[] {"Character", "Math"}) {
            text = text.replaceAll("(?<![\\w.])" + n + "\\b", "Z" + n);
        }
        text = text.replaceAll("(?<![\\w.])Integer\\.(decimalLength|putDecimal)\\(", "HostDigits.$1(");
        text = text.replaceAll("(?<![\\w.])(Integer|Long|Float|Double)\\.toString\\(([^()]*)\\)",
                "ZString.lit(java.lang.$1.toString($2))");
        int end = text.lastIndexOf('}');
        return text.substring(0, end) + extras;
    }

    /** Every string literal outside comments becomes ZString.lit("..."). */
    static String wrapLiterals(String text) {
        StringBuilder out = new StringBuilder();
        for (String line : text.split("\n", -1)) {
            String t = line.trim();
            if (t.startsWith("*") || t.startsWith("/*") || t.startsWith("//")) {
                out.append(line).append('\n');
                continue;
            }
            out.append(line.replaceAll("\"((?:[^\"\\\\]|\\\\.)*)\"", "ZString.lit(\"$1\")")).append('\n');
        }
        return out.toString();
    }

    private static ClassLoader loader;

    /** No instances. */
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
        if (java.util.regex.Pattern.compile("\\bnative\\s+[\\w\\[\\]]+\\s+\\w+\\s*\\(").matcher(text).find()) {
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
        Path work = Path.of(System.getenv("ZELK_JAVA_DIR"), "host", "library_copies");
        deleteTree(work);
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
        Files.writeString(dir.resolve("DateProbe.java"), DATE_PROBE);
        args.add(dir.resolve("DateProbe.java").toString());
        Files.writeString(dir.resolve("NetProbe.java"), NET_PROBE);
        args.add(dir.resolve("NetProbe.java").toString());
        Files.writeString(dir.resolve("FileProbe.java"), FILE_PROBE);
        args.add(dir.resolve("FileProbe.java").toString());
        Path ioDir = work.resolve("src/" + IO_PACKAGE.replace('.', '/'));
        Files.createDirectories(ioDir);
        for (String s : IO_SOURCES) {
            String text = rewrite(Files.readString(src.resolve(s))).replaceFirst("package " + PACKAGE + ";",
                    "package " + IO_PACKAGE + ";\nimport " + PACKAGE + ".*;").replace("\"com.zelk.io\"", "\"" + IO_PACKAGE + "\"");
            Path copy = ioDir.resolve(s.substring(s.lastIndexOf('/') + 1));
            Files.writeString(copy, text);
            args.add(copy.toString());
        }
        Path failing = ioDir.resolve("FailingOutputStream.java");
        Files.writeString(failing, "package " + IO_PACKAGE + ";\n"
                + "public class FailingOutputStream extends OutputStream {\n"
                + "    public void write(int b) throws java.io.IOException { throw new java.io.IOException(\"refused\"); }\n}\n");
        args.add(failing.toString());
        Path eventDir = work.resolve("src/" + EVENT_PACKAGE.replace('.', '/'));
        Files.createDirectories(eventDir);
        for (String s : EVENT_SOURCES) {
            String text = rewrite(Files.readString(src.resolve(s))).replaceFirst("package " + PACKAGE + ";",
                    "package " + EVENT_PACKAGE + ";");
            Path copy = eventDir.resolve(s.substring(s.lastIndexOf('/') + 1));
            Files.writeString(copy, text);
            args.add(copy.toString());
        }
        // The words' format is generated from its table into the build's Java sources.
        Path generated = Path.of(System.getenv("ZELK_JAVA_DIR"), "generated");
        String format = rewrite(Files.readString(generated.resolve("com/zelk/system/EventWordFormat.java")))
                .replaceFirst("package " + PACKAGE + ";", "package " + EVENT_PACKAGE + ";");
        Files.writeString(eventDir.resolve("EventWordFormat.java"), format);
        args.add(eventDir.resolve("EventWordFormat.java").toString());
        Files.writeString(eventDir.resolve("VMRuntime.java"), EVENT_STUB);
        args.add(eventDir.resolve("VMRuntime.java").toString());
        Path strDir = work.resolve("src/" + STRING_PACKAGE.replace('.', '/'));
        Files.createDirectories(strDir);
        Files.writeString(strDir.resolve("Stubs.java"), STUBS);
        Files.writeString(strDir.resolve("ZString.java"),
                rewriteStringClass(Files.readString(src.resolve("java/lang/String.java")), STRING_EXTRAS));
        Files.writeString(strDir.resolve("ZStringBuffer.java"),
                rewriteStringClass(Files.readString(src.resolve("java/lang/StringBuffer.java")), BUFFER_EXTRAS));
        // String.toUtf8 writes through the name tables' modified UTF-8 writer: its copy joins the String's.
        Files.writeString(strDir.resolve("ModifiedUtf8.java"),
                rewriteStringClass(Files.readString(src.resolve("com/zelk/vm/ModifiedUtf8.java")), "}\n"));
        for (String f : new String[] {"Stubs.java", "ZString.java", "ZStringBuffer.java", "ModifiedUtf8.java"}) {
            args.add(strDir.resolve(f).toString());
        }
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        if (javac.run(null, null, null, args.toArray(new String[0])) != 0) {
            throw new IllegalStateException("the copies of the library sources do not compile");
        }
        loader = new URLClassLoader(new URL[] {work.resolve("out").toUri().toURL()}, LibraryCopies.class.getClassLoader());
        return loader;
    }

    /** Deletes a folder and everything below it (nothing when it does not exist). */
    private static void deleteTree(Path p) throws IOException {
        if (!Files.exists(p)) {
            return;
        }
        try (java.util.stream.Stream<Path> walk = Files.walk(p)) {
            for (Path q : walk.sorted(java.util.Comparator.reverseOrder()).toList()) {
                Files.delete(q);
            }
        }
    }

    /** The copy of an event class by its simple name. */
    static Class<?> eventCopy(String simpleName) throws Exception {
        return Class.forName(EVENT_PACKAGE + "." + simpleName, true, loader());
    }

    /** The copy of a stream class (or of a converter used by the streams) by its simple name. */
    static Class<?> ioCopy(String simpleName) throws Exception {
        return Class.forName(IO_PACKAGE + "." + simpleName, true, loader());
    }

    /** The copy of a library class by its simple library name. */
    static Class<?> copy(String simpleName) throws Exception {
        if (simpleName.equals("String") || simpleName.equals("StringBuffer")) {
            return Class.forName(STRING_PACKAGE + ".Z" + simpleName, true, loader());
        }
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
