/*
 * The number text conversions of the library (compiled from its sources on the host) against
 * the JDK and against the library's own rules where they differ from the JDK's.
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.call;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;

class NumberTextTest {
    static final Class<?>[] INT_RADIX = {int.class, int.class};
    static final Class<?>[] LONG_RADIX = {long.class, int.class};
    static final Class<?>[] STRING_RADIX = {String.class, int.class};

    /** Double.toString of the copy. */
    static String doubleText(double d) throws Throwable {
        return (String) call("Double", "toString", new Class<?>[] {double.class}, d);
    }

    /** Float.toString of the copy. */
    static String floatText(float f) throws Throwable {
        return (String) call("Float", "toString", new Class<?>[] {float.class}, f);
    }

    /** Double.parseDouble of the copy. */
    static double parseDouble(String s) throws Throwable {
        return (Double) call("Double", "parseDouble", new Class<?>[] {String.class}, s);
    }

    /** Float.parseFloat of the copy. */
    static float parseFloat(String s) throws Throwable {
        return (Float) call("Float", "parseFloat", new Class<?>[] {String.class}, s);
    }

    /** Edge values and random ones. */
    static List<Long> longSamples(int n) {
        List<Long> v = new ArrayList<>(List.of(0L, 1L, -1L, 9L, 10L, -10L, 35L, 36L, Long.MAX_VALUE, Long.MIN_VALUE,
                (long) Integer.MAX_VALUE, (long) Integer.MIN_VALUE, (long) Integer.MAX_VALUE + 1, (long) Integer.MIN_VALUE - 1));
        Random r = new Random(7);
        for (int i = 0; i < n; i++) {
            v.add(r.nextLong() >> r.nextInt(64));
        }
        return v;
    }

    @Test
    void decimalDigitsWrittenInPlaceMatchTheJdk() throws Throwable {
        for (long l : longSamples(300)) {
            int i = (int) l;
            String text = Integer.toString(i);
            assertEquals(text.length(), call("Integer", "decimalLength", new Class<?>[] {int.class}, i), "length of " + i);
            char[] buf = "xxxxxxxxxxxxxxx".toCharArray();
            int end = buf.length - 2;
            int start = (Integer) call("Integer", "putDecimal", new Class<?>[] {int.class, char[].class, int.class}, i, buf, end);
            assertEquals(end - text.length(), start, "start of " + i);
            assertEquals("x".repeat(start) + text + "xx", new String(buf), "characters of " + i);
        }
    }

    @Test
    void integerTextMatchesTheJdkInEveryRadix() throws Throwable {
        for (long l : longSamples(300)) {
            int i = (int) l;
            for (int radix = 0; radix <= 40; radix++) {
                assertEquals(Integer.toString(i, radix), call("Integer", "toString", INT_RADIX, i, radix), i + " radix " + radix);
                assertEquals(Long.toString(l, radix), call("Long", "toString", LONG_RADIX, l, radix), l + " radix " + radix);
            }
            assertEquals(Integer.toHexString(i), call("Integer", "toHexString", new Class<?>[] {int.class}, i));
            assertEquals(Integer.toOctalString(i), call("Integer", "toOctalString", new Class<?>[] {int.class}, i));
            assertEquals(Integer.toBinaryString(i), call("Integer", "toBinaryString", new Class<?>[] {int.class}, i));
        }
    }

    @Test
    void integerParsingReadsBackEveryForm() throws Throwable {
        for (long l : longSamples(300)) {
            int i = (int) l;
            for (int radix = 2; radix <= 36; radix++) {
                assertEquals(i, call("Integer", "parseInt", STRING_RADIX, Integer.toString(i, radix), radix));
                assertEquals(i, call("Integer", "parseInt", STRING_RADIX, Integer.toString(i, radix).toUpperCase(), radix));
                assertEquals(l, call("Long", "parseLong", STRING_RADIX, Long.toString(l, radix), radix));
            }
        }
    }

    @Test
    void integerParsingRefusesBadTextWithTheTextAsMessage() throws Throwable {
        String[][] bad = {
            {"2147483648", "10"}, {"-2147483649", "10"}, {"+5", "10"}, {"-", "10"}, {"", "10"}, {"12a", "10"},
            {"z", "35"}, {"1", "1"}, {"1", "37"}, {" 1", "10"}, {"\u0661", "10"}, {"80000000", "16"},
        };
        for (String[] b : bad) {
            NumberFormatException e = assertThrows(NumberFormatException.class,
                    () -> call("Integer", "parseInt", STRING_RADIX, b[0], Integer.parseInt(b[1])), b[0]);
            assertEquals(b[0], e.getMessage());
        }
        assertNull(assertThrows(NumberFormatException.class, () -> call("Integer", "parseInt", STRING_RADIX, null, 10)).getMessage());
        assertEquals(Integer.MIN_VALUE, call("Integer", "parseInt", STRING_RADIX, "-2147483648", 10));
        assertEquals(Long.MIN_VALUE, call("Long", "parseLong", STRING_RADIX, "-9223372036854775808", 10));
        assertThrows(NumberFormatException.class, () -> call("Long", "parseLong", STRING_RADIX, "9223372036854775808", 10));
        assertNull(assertThrows(NumberFormatException.class,
                () -> call("Byte", "parseByte", STRING_RADIX, "128", 10)).getMessage());
        assertEquals((byte) -128, call("Byte", "parseByte", STRING_RADIX, "-128", 10));
        assertNull(assertThrows(NumberFormatException.class,
                () -> call("Short", "parseShort", STRING_RADIX, "-32769", 10)).getMessage());
    }

    @Test
    void doubleTextOfTheTableOfCases() throws Throwable {
        Object[][] cases = {
            {1.0, "1.0"}, {100.0, "100.0"}, {1.0E7, "1.0E7"}, {1234567.0, "1234567.0"}, {0.001, "0.001"},
            {1.0E-4, "1.0E-4"}, {0.1, "0.1"}, {-0.0, "-0.0"}, {0.0, "0.0"}, {Double.MIN_VALUE, "4.9E-324"},
            {Double.MAX_VALUE, "1.7976931348623157E308"}, {Double.POSITIVE_INFINITY, "Infinity"},
            {Double.NEGATIVE_INFINITY, "-Infinity"}, {Double.longBitsToDouble(0xfff8000000000001L), "NaN"},
            {2.0E-3, "0.002"}, {123456.789, "123456.789"}, {1.0E21, "1.0E21"}, {9007199254740993.0, "9.007199254740992E15"},
            {Double.MIN_NORMAL, "2.2250738585072014E-308"}, {0.3, "0.3"}, {5.0E-324 * 3, "1.5E-323"},
        };
        for (Object[] c : cases) {
            assertEquals(c[1], doubleText((Double) c[0]), String.valueOf(c[0]));
        }
        assertEquals("0.1", floatText(0.1f));
        assertEquals("1.0E10", floatText(1.0E10f));
        assertEquals("1.4E-45", floatText(Float.MIN_VALUE));
        assertEquals("3.4028235E38", floatText(Float.MAX_VALUE));
    }

    @Test
    void doubleTextIsShortAndReadsBack() throws Throwable {
        Random r = new Random(11);
        int longer = 0;
        for (int i = 0; i < 20000; i++) {
            double d = Double.longBitsToDouble(r.nextLong());
            if (Double.isNaN(d)) {
                continue;
            }
            String ours = doubleText(d);
            assertEquals(Double.doubleToLongBits(d), Double.doubleToLongBits(Double.parseDouble(ours)), ours);
            String jdk = Double.toString(d);
            if (!ours.equals(jdk)) {
                assertTrue(digits(ours) <= digits(jdk), ours + " is longer than " + jdk);
                longer++;
            }
            assertEquals(jdk.contains("E"), ours.contains("E"), "notation of " + jdk);
        }
        assertTrue(longer < 200, "texts that differ from the JDK's: " + longer);
    }

    @Test
    void floatTextIsShortAndReadsBack() throws Throwable {
        Random r = new Random(12);
        for (int i = 0; i < 20000; i++) {
            float f = Float.intBitsToFloat(r.nextInt());
            if (Float.isNaN(f)) {
                continue;
            }
            String ours = floatText(f);
            assertEquals(Float.floatToIntBits(f), Float.floatToIntBits(Float.parseFloat(ours)), ours);
            assertTrue(digits(ours) <= digits(Float.toString(f)), ours + " vs " + Float.toString(f));
        }
    }

    /** The number of significant digits of a number text. */
    static int digits(String s) {
        String m = s.replaceFirst("E.*", "").replace("-", "").replace(".", "").replaceFirst("^0+", "");
        m = m.replaceFirst("0+$", "");
        return Math.max(m.length(), 1);
    }

    @Test
    void doubleParsingIsCorrectlyRounded() throws Throwable {
        Random r = new Random(13);
        for (int i = 0; i < 5000; i++) {
            double d = Double.longBitsToDouble(r.nextLong());
            if (Double.isNaN(d) || Double.isInfinite(d)) {
                continue;
            }
            String text = Double.toString(d);
            assertEquals(Double.doubleToLongBits(d), Double.doubleToLongBits(parseDouble(text)), text);
        }
        for (int i = 0; i < 5000; i++) {
            StringBuilder sb = new StringBuilder();
            int digits = 1 + r.nextInt(25);
            int point = r.nextInt(digits + 3);
            for (int k = 0; k < digits; k++) {
                sb.append((char) ('0' + r.nextInt(10)));
                if (k == point) {
                    sb.append('.');
                }
            }
            sb.append('e').append(r.nextInt(700) - 350);
            String text = sb.toString();
            assertEquals(Double.doubleToLongBits(Double.parseDouble(text)), Double.doubleToLongBits(parseDouble(text)), text);
            assertEquals(Float.floatToIntBits(Float.parseFloat(text)), Float.floatToIntBits(parseFloat(text)), text);
        }
    }

    @Test
    void doubleParsingOfTheTableOfCases() throws Throwable {
        Object[][] cases = {
            {" 12.5e1 ", 125.0}, {"1e400", Double.POSITIVE_INFINITY}, {"-1e400", Double.NEGATIVE_INFINITY},
            {"1e-400", 0.0}, {"2.4703282292062328E-324", Double.MIN_VALUE}, {"2.4703282292062327E-324", 0.0},
            {".", 0.0}, {"-.", -0.0}, {"e5", 0.0}, {"E", 0.0}, {"d", 0.0}, {"1.5f", 1.5}, {"-0", -0.0},
            {"1.7976931348623157E308", Double.MAX_VALUE}, {"1.7976931348623159E308", Double.POSITIVE_INFINITY},
            {"4.9e-324", Double.MIN_VALUE}, {"2.2250738585072011e-308", 2.2250738585072011e-308},
            {"0.1", 0.1}, {"123456789012345678901234567890", 1.2345678901234568E29}, {"1e99999999999", Double.POSITIVE_INFINITY},
        };
        for (Object[] c : cases) {
            assertEquals(Double.doubleToLongBits((Double) c[1]), Double.doubleToLongBits(parseDouble((String) c[0])), (String) c[0]);
        }
        for (String bad : new String[] {"", "  ", "-", "Infinity", "NaN", "+1", "0x10", "1e5x", "1..2", "1ff"}) {
            assertThrows(NumberFormatException.class, () -> parseDouble(bad), bad);
        }
        assertThrows(NullPointerException.class, () -> parseDouble(null));
        assertEquals(Float.floatToIntBits(1.4E-45f), Float.floatToIntBits(parseFloat("1.0E-45")));
        assertEquals(Float.floatToIntBits(0.0f), Float.floatToIntBits(parseFloat("7.0E-46")));
        assertEquals(Float.floatToIntBits(Float.POSITIVE_INFINITY), Float.floatToIntBits(parseFloat("3.5e38")));
    }

    @Test
    void characterRulesKnowLatin1Only() throws Throwable {
        Class<?>[] c = {char.class};
        Class<?>[] cr = {char.class, int.class};
        assertEquals('\u00c9', call("Character", "toUpperCase", c, '\u00e9'));
        assertEquals('\u00ff', call("Character", "toUpperCase", c, '\u00ff'));
        assertEquals('\u00df', call("Character", "toUpperCase", c, '\u00df'));
        assertEquals('\u00f7', call("Character", "toUpperCase", c, '\u00f7'));
        assertEquals('\u0100', call("Character", "toLowerCase", c, '\u0100'));
        assertEquals('\u00e0', call("Character", "toLowerCase", c, '\u00c0'));
        assertEquals(35, call("Character", "digit", cr, 'z', 36));
        assertEquals(-1, call("Character", "digit", cr, '\u00e1', 36));
        assertEquals(-1, call("Character", "digit", cr, '\u0661', 10));
        assertEquals(-1, call("Character", "digit", cr, ':', 36));
        assertEquals(-1, call("Character", "digit", cr, 'a', 10));
        assertEquals(-1, call("Character", "digit", cr, '1', 37));
        for (char ch = 0; ch < 0x100; ch++) {
            boolean upper = (ch >= 'A' && ch <= 'Z') || (ch >= 0xc0 && ch <= 0xde && ch != 0xd7);
            boolean lower = (ch >= 'a' && ch <= 'z') || (ch >= 0xdf && ch <= 0xff && ch != 0xf7);
            assertEquals(upper, call("Character", "isUpperCase", c, ch), "upper " + (int) ch);
            assertEquals(lower, call("Character", "isLowerCase", c, ch), "lower " + (int) ch);
            assertEquals(ch >= '0' && ch <= '9', call("Character", "isDigit", c, ch));
        }
    }
}
