/*
 * The name handling of file connections on the JDK (library copies): the open table of
 * hosts, escapes and dot segments, list filters against a regular-expression oracle, the URL
 * escaping against the JDK's encoder, and a bounded fuzz run (ZELK_FILE_FUZZ_SECONDS, 10 by
 * default) in which every name the rules accept maps below the root it names.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.call;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.net.URLEncoder;
import java.nio.charset.StandardCharsets;
import java.util.Random;
import java.util.regex.Pattern;

import org.junit.jupiter.api.Test;

class FileNamesFuzzTest {
    static final String[] NAMES = {"SD/", "Storage Card/", "/"};
    static final String[] PATHS = {"SD/", "Storage Card/", "/"};

    /** The probe's "host|native path" or exception name for a name after "file:". */
    static String map(String name) throws Throwable {
        return (String) call("FileProbe", "map", new Class<?>[] {String.class, String[].class, String[].class},
            name, NAMES, PATHS);
    }

    @Test
    void openTable() throws Throwable {
        String[][] cases = {
            {"///SD/a.txt", "|SD/a.txt"},
            {"//localhost/SD/a.txt", "localhost|SD/a.txt"},
            {"//LocalHost/SD/a.txt", "localhost|SD/a.txt"},
            {"//127.0.0.1/SD/a.txt", "127.0.0.1|SD/a.txt"},
            {"//localhost/", "IOException"},
            {"//other/SD/a", "IOException"},
            {"//127.0.0.2/SD/a", "IOException"},
            {"/SD/a", "IllegalArgumentException"},
            {"///SD/../x", "IllegalArgumentException"},
            {"///SD/./x", "IllegalArgumentException"},
            {"///SD/x/..", "IllegalArgumentException"},
            {"///SD/x/.", "IllegalArgumentException"},
            {"///..", "IllegalArgumentException"},
            {"///SD/%2E%2E/x", "IllegalArgumentException"},
            {"///SD/a%00b", "IllegalArgumentException"},
            {"///SD/a%1Fb", "IllegalArgumentException"},
            {"///SD/a%7Fb", "IllegalArgumentException"},
            {"///SD/a%2", "IllegalArgumentException"},
            {"///SD/a%G0", "IllegalArgumentException"},
            {"///SD/with%20space", "|SD/with space"},
            {"///Storage%20Card/x", "|Storage Card/x"},
            {"////Windows/x", "|/Windows/x"},
            {"///sd/x", "SecurityException"},
            {"///SDX/x", "SecurityException"},
            {"///", "SecurityException"},
        };
        for (String[] c : cases) {
            assertEquals(c[1], map(c[0]), c[0]);
        }
    }

    /** The oracle: '*' matches any run, everything else literally. */
    static boolean oracle(String name, String filter) {
        StringBuilder re = new StringBuilder();
        String[] parts = filter.split("\\*", -1);
        for (int i = 0; i < parts.length; i++) {
            if (i > 0) {
                re.append(".*");
            }
            re.append(Pattern.quote(parts[i]));
        }
        return Pattern.compile(re.toString(), Pattern.DOTALL).matcher(name).matches();
    }

    @Test
    void filtersAgreeWithTheOracle() throws Throwable {
        String[][] fixed = {
            {"a.txt", "*.txt", "true"}, {"b.txt.txt", "*.txt", "true"}, {"a.txt.bak", "*.txt", "false"},
            {"ab", "a*", "true"}, {"ba", "a*", "false"}, {"abab", "ab*ab", "true"}, {"ab", "ab*ab", "false"},
            {"x", "*", "true"}, {"", "*", "true"}, {"a", "a", "true"}, {"A", "a", "false"},
        };
        for (String[] c : fixed) {
            assertEquals(Boolean.parseBoolean(c[2]), matches(c[0], c[1]), c[0] + " ~ " + c[1]);
            assertEquals(Boolean.parseBoolean(c[2]), oracle(c[0], c[1]), "oracle " + c[0] + " ~ " + c[1]);
        }
        Random r = new Random(75);
        String alphabet = "ab.t";
        for (int i = 0; i < 20000; i++) {
            String name = random(r, alphabet, 7);
            String filter = random(r, alphabet + "**", 6);
            assertEquals(oracle(name, filter), matches(name, filter), name + " ~ " + filter);
        }
    }

    @Test
    void escapingAgreesWithTheJdk() throws Throwable {
        Random r = new Random(76);
        // ASCII only: other characters take the bytes of the device's default encoding.
        String alphabet = "aZ9-_.!~*'()/: %#?+&=\"<>";
        for (int i = 0; i < 2000; i++) {
            String path = random(r, alphabet, 12);
            String expected = URLEncoder.encode(path, StandardCharsets.UTF_8).replace("+", "%20")
                .replace("%2F", "/").replace("%3A", ":").replace("%21", "!").replace("%7E", "~")
                .replace("%27", "'").replace("%28", "(").replace("%29", ")");
            assertEquals(expected, call("FileProbe", "escape", new Class<?>[] {String.class}, path), path);
        }
    }

    @Test
    void everyAcceptedNameMapsBelowItsRoot() throws Throwable {
        long seconds = Long.parseLong(System.getenv().getOrDefault("ZELK_FILE_FUZZ_SECONDS", "10"));
        String[] seeds = {"///SD/a.txt", "//localhost/SD/dir/", "////Windows/x", "///Storage%20Card/a/b",
            "//127.0.0.1/SD/x.y"};
        String alphabet = "./%2E0F5Cab/\\SD:*";
        Random r = new Random(20261214);
        map(seeds[0]);  // compiles the copies before the clock matters
        long end = System.currentTimeMillis() + seconds * 1000;
        long accepted = 0;
        long runs = 0;
        while (System.currentTimeMillis() < end) {
            StringBuilder m = new StringBuilder(seeds[r.nextInt(seeds.length)]);
            for (int k = 1 + r.nextInt(4); k > 0; k--) {
                int at = r.nextInt(m.length() + 1);
                switch (r.nextInt(3)) {
                    case 0:
                        m.insert(at, alphabet.charAt(r.nextInt(alphabet.length())));
                        break;
                    case 1:
                        if (at < m.length()) {
                            m.deleteCharAt(at);
                        }
                        break;
                    default:
                        m.insert(at, new String[] {"..", "/../", "%2E%2E", "/./", "%00", "%2F"}[r.nextInt(6)]);
                }
            }
            String name = m.toString();
            String result = map(name);
            runs++;
            int bar = result.indexOf('|');
            if (bar < 0) {
                assertTrue(result.equals("IOException") || result.equals("IllegalArgumentException")
                    || result.equals("SecurityException"), "refused with " + result + ": " + name);
                continue;
            }
            accepted++;
            String nat = result.substring(bar + 1);
            checkBelowRoot(name, nat);
        }
        assertTrue(runs > 1000 && accepted > 100, "runs " + runs + ", accepted " + accepted);
    }

    /** The native path starts with a root's path and its rest never climbs or holds controls. */
    static void checkBelowRoot(String name, String nat) {
        String root = null;
        for (String p : PATHS) {
            if (nat.startsWith(p)) {
                root = p;
                break;
            }
        }
        if (root == null) {
            fail("mapped outside every root: " + name + " -> " + nat);
        }
        String rest = nat.substring(root.length());
        for (char c : rest.toCharArray()) {
            assertTrue(c >= 0x20 && c != 0x7f, "control character in " + name + " -> " + nat);
        }
        // A '\' is refused by the device's name check before any file is touched.
        if (rest.indexOf('\\') >= 0) {
            return;
        }
        for (String seg : rest.split("/", -1)) {
            assertTrue(!seg.equals("..") && !seg.equals("."), "dot segment in " + name + " -> " + nat);
        }
    }

    static boolean matches(String name, String filter) throws Throwable {
        return (Boolean) call("FileProbe", "matches", new Class<?>[] {String.class, String.class}, name, filter);
    }

    static String random(Random r, String alphabet, int max) {
        StringBuilder sb = new StringBuilder();
        for (int n = r.nextInt(max + 1); n > 0; n--) {
            sb.append(alphabet.charAt(r.nextInt(alphabet.length())));
        }
        return sb.toString();
    }
}
