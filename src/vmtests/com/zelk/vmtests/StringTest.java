/*
 * String concatenation of every primitive and null, and interning: literals are the same
 * object across classes, a built String is a distinct object until interned.
 */
package com.zelk.vmtests;

public final class StringTest implements VmTest {
    /** A literal that StringPeer holds too. */
    static final String SHARED = "zelk-shared-literal";

    /** Decimal forms written by StringBuffer.append(int), each with the text it must give. */
    private static final Object[][] DECIMALS = {
        {new Integer(0), "0"}, {new Integer(7), "7"}, {new Integer(-7), "-7"},
        {new Integer(9), "9"}, {new Integer(10), "10"}, {new Integer(-10), "-10"},
        {new Integer(99), "99"}, {new Integer(100), "100"}, {new Integer(-999), "-999"},
        {new Integer(1000000000), "1000000000"}, {new Integer(999999999), "999999999"},
        {new Integer(-1000000000), "-1000000000"}, {new Integer(2147483647), "2147483647"},
        {new Integer(-2147483648), "-2147483648"}, {new Integer(-2147483647), "-2147483647"},
    };

    /**
     * StringBuffer.append(int): every length of decimal form, behind text and across the
     * array's growth, and a String taken before the append keeps its characters.
     */
    private static void appendInt(Check c) {
        for (int k = 0; k < DECIMALS.length; k++) {
            int v = ((Integer) DECIMALS[k][0]).intValue();
            String text = (String) DECIMALS[k][1];
            c.equal(text, new StringBuffer(0).append(v).toString(), "append(int) alone: " + text);
            StringBuffer sb = new StringBuffer(3).append("ab");
            String before = sb.toString();
            sb.append(v).append('|');
            c.equal("ab" + text + "|", sb.toString(), "append(int) after text: " + text);
            c.equal(2 + text.length() + 1, sb.length(), "length after append(int): " + text);
            c.equal("ab", before, "a String taken before append(int): " + text);
        }
    }

    /** Runs the string checks. */
    public void run(Check c) {
        int i = -42;
        long l = 1234567890123L;
        char ch = 'z';
        boolean b = true;
        Object nothing = null;
        String s = "i=" + i + " l=" + l + " c=" + ch + " b=" + b + " n=" + nothing;
        c.equal("i=-42 l=1234567890123 c=z b=true n=null", s, "concatenation of primitives");
        c.equal("2.5", "" + 2.5, "double in a concatenation");
        c.equal("-1.5", "" + (-1.5f), "float in a concatenation");
        c.equal(String.valueOf(Integer.MIN_VALUE), "-2147483648", "Integer.MIN_VALUE as text");
        c.equal("-9223372036854775808", "" + Long.MIN_VALUE, "Long.MIN_VALUE as text");
        StringBuffer sb = new StringBuffer();
        for (int k = 0; k < 100; k++) {
            sb.append(k % 10);
        }
        c.equal(100, sb.length(), "StringBuffer grows");
        c.equal('9', sb.charAt(99), "StringBuffer keeps its content");
        appendInt(c);
        String built = new StringBuffer("zelk-").append("shared-literal").toString();
        c.that(built != SHARED, "a built String is a new object");
        c.that(built.equals(SHARED), "a built String equals the literal");
        c.that(built.intern() == SHARED, "interning a built String gives the literal");
        c.that(StringPeer.literal() == SHARED, "literals of two classes are one object");
        String fresh = new StringBuffer("never-a-").append("literal").toString();
        c.that(fresh.intern() == fresh.intern(), "interning twice gives one object");
        c.that(fresh.intern() == "never-a-literal", "the intern table finds a later literal");
        c.equal("abc".hashCode(), 96354, "String.hashCode");
        c.equal("lo w", "hello world".substring(3, 7), "substring");
        c.equal(6, "hello world".indexOf("wor"), "indexOf");
    }
}
