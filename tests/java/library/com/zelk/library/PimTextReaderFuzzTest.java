/*
 * The PIM text reader on the host JDK: copies of the library's PIM classes and of the shared
 * classes they use (their packages kept: the JDK has none of them), small stand-ins for the
 * runtime classes they name, and the in-memory store of the in-VM tests (the device store's
 * field tables) in place of the store, read mutants of seed cards and calendars for a bounded
 * time (ZELK_PIM_FUZZ_SECONDS, 10 by default), both as fromSerialFormat does and as an
 * enumeration does into an open list. A mutant may only give items or be refused with
 * PIMException (or with the Base64 decoder's IllegalArgumentException), never anything else
 * and never without end.
 */
package com.zelk.library;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;

import org.junit.jupiter.api.Test;

class PimTextReaderFuzzTest {
    /** Runtime classes the PIM code names, as host stand-ins. */
    static final String[][] STANDINS = {
        {"com/zelk/system/LocalizedStrings", """
            package com.zelk.system;
            public final class LocalizedStrings {
                public static String pimText(int id) { return "pim" + id; }
            }
            """},
        {"com/zelk/system/AsynchNative", """
            package com.zelk.system;
            public final class AsynchNative {
                public static boolean asynchNativeStep() { throw new IllegalStateException("no device store here"); }
            }
            """},
        // The library's reader takes from the stream only the bytes of the character it returns
        // (the text reader relies on it when it reads one value through a second reader); the
        // JDK's reads ahead, so the copies read through this one instead.
        {"com/zelk/system/OneCharReader", """
            package com.zelk.system;
            public final class OneCharReader extends java.io.Reader {
                private final java.io.InputStream in;
                private final boolean utf8;
                public OneCharReader(java.io.InputStream in, String enc) throws java.io.UnsupportedEncodingException {
                    if (in == null || enc == null) throw new NullPointerException();
                    String e = enc.toUpperCase();
                    if (e.equals("UTF-8") || e.equals("UTF8")) utf8 = true;
                    else if (e.equals("ISO-8859-1") || e.equals("ISO8859_1") || e.equals("US-ASCII")) utf8 = false;
                    else throw new java.io.UnsupportedEncodingException(enc);
                    this.in = in;
                }
                public int read() throws java.io.IOException {
                    int b = in.read();
                    if (b < 0 || !utf8 || b < 0x80) return b;
                    int more = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : -1;
                    if (more < 0) return 0xFFFD;
                    int c = b & (more == 1 ? 0x1F : 0x0F);
                    for (int i = 0; i < more; i++) {
                        int n = in.read();
                        if (n < 0 || (n & 0xC0) != 0x80) return 0xFFFD;
                        c = (c << 6) | (n & 0x3F);
                    }
                    return c;
                }
                public int read(char[] b, int off, int len) throws java.io.IOException {
                    int n = 0;
                    while (n < len) {
                        int c = read();
                        if (c < 0) return n == 0 ? -1 : n;
                        b[off + n++] = (char) c;
                    }
                    return n;
                }
                public void close() throws java.io.IOException { in.close(); }
            }
            """},
        {"com/zelk/ams/Scheduler", """
            package com.zelk.ams;
            public final class Scheduler {
                public static void checkPermission(String permission) { }
            }
            """},
        {"com/zelk/vmtests/PimFuzzProbe", """
            package com.zelk.vmtests;
            import javax.microedition.pim.*;
            public final class PimFuzzProbe {
                static { com.zelk.pim.PimStore.install(new PimFixtureStore()); }
                /** Reads the text as fromSerialFormat, or into the open list of a type; touches every value. */
                public static int read(byte[] b, int type) throws Exception {
                    java.io.InputStream in = new java.io.ByteArrayInputStream(b);
                    PIMItem[] items;
                    if (type == 0) {
                        items = PIM.getInstance().fromSerialFormat(in, "UTF-8");
                    } else {
                        PIMList list = PIM.getInstance().openPIMList(type, PIM.READ_WRITE);
                        try {
                            items = com.zelk.pim.PIMImpl.readItems(in, "UTF-8", (com.zelk.pim.PimListImpl) list);
                        } finally {
                            list.close();
                        }
                    }
                    int n = items.length * 1000;
                    for (int i = 0; i < items.length; i++) {
                        int[] f = items[i].getFields();
                        for (int k = 0; k < f.length; k++) {
                            n += items[i].countValues(f[k]);
                        }
                        RepeatRule r = items[i] instanceof Event ? ((Event) items[i]).getRepeat() : null;
                        if (r != null) {
                            try {
                                r.dates(0, 0, 400L * 86400000L);
                            } catch (IllegalArgumentException e) {
                                // the rule ends before the window: the expansion's own refusal
                            }
                        }
                    }
                    return n;
                }
            }
            """},
    };

    static final String[] SEEDS = {
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Smith;Anna;B;Dr;Jr\r\nFN:Anna Smith\r\nTEL;HOME;WORK:555 0100\r\n"
            + "TEL;CELL:555 0200\r\nEMAIL;PREF:a@example.com\r\nADR;WORK:;;1 Main St;Town;Region;12345;Country\r\n"
            + "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:line=0D=0Anext=3D=C3=A9=\r\nend\r\nBDAY:19800101\r\n"
            + "ORG:Acme\r\nTITLE:Boss\r\nURL:http://example.com/\r\nUID:1f\r\nEND:VCARD\r\n",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Jones;Bob;;;\r\nFN: Bob Jones\r\nTEL;TYPE=HOME,VOICE:555 0300\r\n"
            + "PHOTO;ENCODING=b;TYPE=JPEG:AAECAwQF\r\nCATEGORIES:Work,Friends\r\nCLASS:PRIVATE\r\nNOTE:a\\, b\\; c\\n d\r\n"
            + "END:VCARD\r\n",
        "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:Meeting\r\nLOCATION:Room 1\r\n"
            + "DTSTART:20071119T093000Z\r\nDTEND:20071119T103000Z\r\nDALARM:20071119T091500Z\r\nCLASS:PUBLIC\r\n"
            + "RRULE:W2 MO TH #5\r\nEXDATE:20071126T093000Z;20071203T093000Z\r\n"
            + "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=3Db=0D=0A\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nSUMMARY:Task\r\n"
            + "DUE:20071120T000000Z\r\nPRIORITY:2\r\nSTATUS:COMPLETED\r\nCOMPLETED:20071121T120000Z\r\nEND:VTODO\r\n"
            + "END:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:Yearly\r\nDTSTART:20070615\r\n"
            + "RRULE:YM1 6 #0\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Monthly\r\nDTSTART:20070115T080000\r\n"
            + "RRULE:MD1 15 20071231T000000\r\nCATEGORIES:A;B\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Daily\r\n"
            + "DTSTART:20070101T000000Z\r\nRRULE:D3 #5\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\nSUMMARY;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:caf=E9\r\n"
            + "UID:2a\r\nCLASS:CONFIDENTIAL\r\nDESCRIPTION:x\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
    };

    private static ClassLoader loader;

    /** Compiles the copies and stand-ins once. */
    static synchronized ClassLoader loader() throws Exception {
        if (loader != null) {
            return loader;
        }
        Path root = Path.of(System.getenv("ZELK_SOURCE_DIR"));
        Path work = Files.createTempDirectory("pim-copies");
        List<String> files = new ArrayList<>();
        List<Path> copied = new ArrayList<>();
        try (var s = Files.list(root.resolve("classes/com/zelk/pim"))) {
            s.filter(p -> p.toString().endsWith(".java")).forEach(copied::add);
        }
        try (var s = Files.list(root.resolve("classes/javax/microedition/pim"))) {
            s.filter(p -> p.toString().endsWith(".java")).forEach(copied::add);
        }
        copied.add(root.resolve("classes/com/zelk/system/ObjectList.java"));
        copied.add(root.resolve("classes/com/zelk/system/Finalizable.java"));
        // The encoding names are compared as the converters look them up.
        copied.add(root.resolve("classes/com/zelk/io/CharConv.java"));
        copied.add(root.resolve("classes/com/zelk/io/CharConvISO88591.java"));
        copied.add(root.resolve("classes/com/zelk/system/TextUtil.java"));
        copied.add(root.resolve("src/vmtests/com/zelk/vmtests/PimFixtureStore.java"));
        for (Path p : copied) {
            Path rel = p.startsWith(root.resolve("classes")) ? root.resolve("classes").relativize(p)
                : root.resolve("src/vmtests").relativize(p);
            Path out = work.resolve("src").resolve(rel);
            Files.createDirectories(out.getParent());
            Files.writeString(out, Files.readString(p).replace("import java.io.InputStreamReader;", "")
                .replace("InputStreamReader", "com.zelk.system.OneCharReader"));
            files.add(out.toString());
        }
        for (String[] s : STANDINS) {
            Path out = work.resolve("src").resolve(s[0] + ".java");
            Files.createDirectories(out.getParent());
            Files.writeString(out, s[1]);
            files.add(out.toString());
        }
        Path classes = work.resolve("classes");
        Files.createDirectories(classes);
        List<String> args = new ArrayList<>(List.of("-nowarn", "-Xlint:none", "-d", classes.toString()));
        args.addAll(files);
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        assertEquals(0, javac.run(null, null, null, args.toArray(new String[0])), "copies compile");
        loader = new URLClassLoader(new URL[] {classes.toUri().toURL()}, PimTextReaderFuzzTest.class.getClassLoader());
        return loader;
    }

    /** Reads data as the probe does for a list type (0: no list); the count or the exception. */
    static Object read(byte[] data, int type) throws Exception {
        Method m = loader().loadClass("com.zelk.vmtests.PimFuzzProbe").getMethod("read", byte[].class, int.class);
        try {
            return m.invoke(null, data, type);
        } catch (InvocationTargetException e) {
            return e.getCause();
        }
    }

    /** Items, PIMException, or the Base64 decoder's refusal. */
    static boolean allowed(Object r) {
        if (!(r instanceof Throwable)) {
            return true;
        }
        Throwable t = (Throwable) r;
        if (t.getClass().getName().equals("javax.microedition.pim.PIMException")) {
            return true;
        }
        if (t instanceof IllegalArgumentException) {
            StackTraceElement[] s = t.getStackTrace();
            return s.length > 0 && s[0].getClassName().equals("com.zelk.pim.PimValueCodec");
        }
        return false;
    }

    @Test
    void seedsGiveTheirItems() throws Exception {
        int[] items = {1, 1, 2, 3, 1};
        for (int i = 0; i < SEEDS.length; i++) {
            Object r = read(SEEDS[i].getBytes(StandardCharsets.UTF_8), 0);
            assertTrue(r instanceof Integer, "seed " + i + ": " + r);
            assertEquals(items[i], (Integer) r / 1000, "items of seed " + i);
        }
        Object card = read(SEEDS[0].getBytes(StandardCharsets.UTF_8), 1);
        assertTrue(card instanceof Integer && (Integer) card > 1010, "a card into the contact list: " + card);
        Object refused = read("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:x\r\nEND:VCARD\r\n".getBytes(StandardCharsets.UTF_8), 0);
        assertTrue(refused instanceof Throwable && allowed(refused), "a card without a known version: " + refused);
    }

    @Test
    void mutantsGiveOnlyItemsOrTheReadersRefusals() throws Exception {
        long seconds = Long.parseLong(System.getenv().getOrDefault("ZELK_PIM_FUZZ_SECONDS", "10"));
        long end = System.currentTimeMillis() + seconds * 1000;
        Random rnd = new Random(8123);
        ExecutorService ex = Executors.newSingleThreadExecutor(r -> {
            Thread t = new Thread(r);
            t.setDaemon(true);
            return t;
        });
        int runs = 0;
        try {
            while (System.currentTimeMillis() < end) {
                int s = rnd.nextInt(SEEDS.length);
                byte[] m = mutate(SEEDS[s].getBytes(StandardCharsets.UTF_8), rnd);
                int type = SEEDS[s].startsWith("BEGIN:VCARD") ? (rnd.nextBoolean() ? 1 : 0)
                    : rnd.nextInt(3) == 0 ? 0 : 2 + rnd.nextInt(2);
                Future<Object> f = ex.submit(() -> read(m, type));
                Object r;
                try {
                    r = f.get(10, TimeUnit.SECONDS);
                } catch (TimeoutException e) {
                    Path keep = Files.createTempFile("pim-hang-", ".txt");
                    Files.write(keep, m);
                    fail("a mutant does not end: " + keep);
                    return;
                }
                if (!allowed(r)) {
                    Path keep = Files.createTempFile("pim-mutant-", ".txt");
                    Files.write(keep, m);
                    if (r instanceof Throwable) {
                        ((Throwable) r).printStackTrace();
                    }
                    fail("list type " + type + ", mutant " + keep + ": " + r);
                }
                runs++;
            }
        } finally {
            ex.shutdownNow();
        }
        assertTrue(runs > 50, "mutants run: " + runs);
    }

    /** Flips, inserts, deletes, repeats or splices pieces of the seed. */
    static byte[] mutate(byte[] seed, Random rnd) {
        byte[] b = seed.clone();
        byte[] special = ":;=,\\\r\n \t".getBytes(StandardCharsets.US_ASCII);
        int edits = 1 + rnd.nextInt(6);
        for (int e = 0; e < edits; e++) {
            int at = b.length == 0 ? 0 : rnd.nextInt(b.length);
            switch (rnd.nextInt(6)) {
                case 0:
                    if (b.length > 0) {
                        b[at] ^= (byte) (1 << rnd.nextInt(8));
                    }
                    break;
                case 1:
                    b = splice(b, at, 0, new byte[] {special[rnd.nextInt(special.length)]});
                    break;
                case 2:
                    b = splice(b, at, Math.min(b.length - at, 1 + rnd.nextInt(8)), new byte[0]);
                    break;
                case 3: {
                    int len = Math.min(b.length - at, 1 + rnd.nextInt(40));
                    byte[] piece = java.util.Arrays.copyOfRange(b, at, at + len);
                    b = splice(b, b.length == 0 ? 0 : rnd.nextInt(b.length), 0, piece);
                    break;
                }
                case 4: {
                    byte[] other = SEEDS[rnd.nextInt(SEEDS.length)].getBytes(StandardCharsets.UTF_8);
                    int from = rnd.nextInt(other.length);
                    int len = Math.min(other.length - from, 1 + rnd.nextInt(60));
                    b = splice(b, at, 0, java.util.Arrays.copyOfRange(other, from, from + len));
                    break;
                }
                default:
                    if (b.length > 0) {
                        b[at] = (byte) rnd.nextInt(256);
                    }
                    break;
            }
        }
        return b;
    }

    /** b with len bytes at at replaced by insert. */
    static byte[] splice(byte[] b, int at, int len, byte[] insert) {
        byte[] r = new byte[b.length - len + insert.length];
        System.arraycopy(b, 0, r, 0, at);
        System.arraycopy(insert, 0, r, at, insert.length);
        System.arraycopy(b, at + len, r, at + insert.length, b.length - at - len);
        return r;
    }
}
