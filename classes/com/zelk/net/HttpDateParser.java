/*
 * Parses the dates of HTTP headers (RFC 1123, RFC 850 and asctime forms, and the looser
 * forms servers send) into UTC milliseconds: numbers are read by the character before and
 * after them, words by prefix against the table of weekdays, months, AM/PM and zones.
 */
package com.zelk.net;

public final class HttpDateParser {
    private static final String[] WORDS = {
        "AM", "PM", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
        "January", "February", "March", "April", "May", "June", "July", "August", "September",
        "October", "November", "December", "GMT", "UT", "UTC", "EST", "EDT", "CST", "CDT", "MST",
        "MDT", "PST", "PDT",
    };
    private static final int[] CODES = {
        14, 1, 0, 0, 0, 0, 0, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
        10000, 10000, 10000, 10300, 10240, 10360, 10300, 10420, 10360, 10480, 10420,
    };
    private static final int[] DAYS = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    private static final int[] LEAP_DAYS = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

    private int year = -1;
    private int month = -1;
    private int day = -1;
    private int hour = -1;
    private int minute = -1;
    private int second = -1;
    /** Minutes east of UTC. */
    private int zone;
    /** Whether a zone other than UTC was set. */
    private boolean zoneSet;

    /** Made by parse. */
    private HttpDateParser() {
    }

    /** The date in text as UTC milliseconds; IllegalArgumentException when it does not parse. */
    public static long parse(String text) {
        HttpDateParser p = new HttpDateParser();
        p.scan(text);
        return p.millis();
    }

    /** Reads every token of s. */
    private void scan(String s) {
        int n = s.length();
        int i = 0;
        char prev = 0;
        while (i < n) {
            char c = s.charAt(i);
            if (c <= ' ' || c == ',') {
                i++;
                continue;
            }
            if (c == '(') {
                int depth = 1;
                i++;
                while (i < n && depth > 0) {
                    char d = s.charAt(i++);
                    if (d == '(') {
                        depth++;
                    } else if (d == ')') {
                        depth--;
                    }
                }
                continue;
            }
            if (c == '/' || c == ':' || c == '+' || c == '-') {
                prev = c;
                i++;
                continue;
            }
            if (c >= '0' && c <= '9') {
                int n0 = 0;
                int start = i;
                while (i < n && s.charAt(i) >= '0' && s.charAt(i) <= '9') {
                    if (i - start >= 9) {
                        fail();
                    }
                    n0 = n0 * 10 + (s.charAt(i) - '0');
                    i++;
                }
                number(n0, prev, i < n ? s.charAt(i) : 0, i >= n);
                prev = 0;
                continue;
            }
            int start = i;
            i++;
            while (i < n && isLetter(s.charAt(i))) {
                i++;
            }
            if (i - start < 2 && !isLetter(c)) {
                fail();
            }
            int wordStart = isLetter(c) ? start : start + 1;
            if (i == wordStart) {
                fail();
            }
            word(s.substring(wordStart, i));
            prev = 0;
        }
    }

    /** An ASCII letter. */
    private static boolean isLetter(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    /** One number with the characters around it. */
    private void number(int n, char before, char after, boolean atEnd) {
        if (before == '+' || (before == '-' && year != -1)) {
            if (zoneSet) {
                fail();
            }
            int minutes = n < 24 ? n * 60 : (n / 100) * 60 + n % 100;
            zone = before == '+' ? minutes : -minutes;
            zoneSet = minutes != 0;
            return;
        }
        boolean white = atEnd || after <= ' ' || after == ',';
        if (n >= 70) {
            if (year != -1 || !(white || after == '/')) {
                fail();
            }
            year = n < 100 ? 1900 + n : n;
        } else if (after == ':') {
            if (hour == -1) {
                hour = n;
            } else if (minute == -1) {
                minute = n;
            } else {
                fail();
            }
        } else if (after == '/') {
            if (month == -1) {
                month = n - 1;
            } else if (day == -1) {
                day = n;
            } else {
                fail();
            }
        } else {
            if (!white && after != '-') {
                fail();
            }
            if (hour != -1 && minute == -1) {
                minute = n;
            } else if (minute != -1 && second == -1) {
                second = n;
            } else if (day == -1) {
                day = n;
            } else {
                fail();
            }
        }
    }

    /** One word: the last table word it is a prefix of. */
    private void word(String w) {
        int code = -1;
        for (int k = WORDS.length - 1; k >= 0; k--) {
            String t = WORDS[k];
            if (t.length() >= w.length() && t.regionMatches(true, 0, w, 0, w.length())) {
                code = CODES[k];
                break;
            }
        }
        if (code < 0) {
            fail();
        }
        if (code == 0) {
            return;
        }
        if (code == 1 || code == 14) {
            if (hour < 1 || hour > 12) {
                fail();
            }
            if (code == 1 && hour < 12) {
                hour += 12;
            } else if (code == 14 && hour == 12) {
                hour = 0;
            }
            return;
        }
        if (code < 14) {
            if (month != -1) {
                fail();
            }
            month = code - 2;
            return;
        }
        zone = -(code - 10000);
        zoneSet = code != 10000;
    }

    /** The parsed date in milliseconds. */
    private long millis() {
        if (year < 1583 || month < 0 || month > 11 || day < 0) {
            fail();
        }
        long y = year - 1;
        boolean leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        long days = 365 * y + y / 4 - y / 100 + y / 400 + (leap ? LEAP_DAYS : DAYS)[month] + day - 719163;
        long seconds = ((long) Math.max(hour, 0) * 60 + Math.max(minute, 0)) * 60 + Math.max(second, 0);
        return days * 86400000L + seconds * 1000L - zone * 60000L;
    }

    /** The text does not parse. */
    private static void fail() {
        throw new IllegalArgumentException();
    }
}
