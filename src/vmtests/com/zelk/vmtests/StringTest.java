/*
 * String concatenation of every primitive and null, and interning: literals are the same
 * object across classes, a built String is a distinct object until interned.
 */
package com.zelk.vmtests;

public final class StringTest implements VmTest {
    /** A literal that StringPeer holds too. */
    static final String SHARED = "zelk-shared-literal";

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
        appendedNumbers(c);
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

    /** Numbers written straight into a buffer: every length, the sign, growth, shared arrays. */
    private static void appendedNumbers(Check c) {
        int[] values = {0, 7, -7, 9, 10, -10, 99, 100, -100, 123456789, 1000000000, -1000000000,
            Integer.MAX_VALUE, Integer.MIN_VALUE, Integer.MIN_VALUE + 1};
        String[] texts = {"0", "7", "-7", "9", "10", "-10", "99", "100", "-100", "123456789",
            "1000000000", "-1000000000", "2147483647", "-2147483648", "-2147483647"};
        for (int k = 0; k < values.length; k++) {
            // Capacity 1 makes every append of two or more characters grow the array.
            StringBuffer small = new StringBuffer(1).append('[').append(values[k]).append(']');
            c.equal("[" + texts[k] + "]", small.toString(), "append(int) of " + texts[k]);
            c.equal(texts[k], Integer.toString(values[k]), "Integer.toString of " + texts[k]);
            c.equal(texts[k].length(), Integer.toString(values[k]).length(), "length of " + texts[k]);
        }
        StringBuffer exact = new StringBuffer(3);
        exact.append(-12);
        c.equal(3, exact.capacity(), "a number that just fits does not grow the array");
        StringBuffer shared = new StringBuffer(32).append(12);
        String before = shared.toString();
        shared.append(345).setLength(1);
        shared.append(-6);
        c.equal("12", before, "a String made earlier keeps its characters");
        c.equal("1-6", shared.toString(), "appending after a shorter length");
    }
}
