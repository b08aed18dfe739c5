/*
 * Time zones. The library knows one named zone, "GMT", and the custom zones "GMT+hh:mm" of a
 * fixed offset; every other name means GMT. The default zone is named by the system property
 * "com.zelk.system.timezone" and fixed for the life of the VM once first asked for.
 */
package java.util;

public abstract class TimeZone {
    /**
     * The named zones (GMT only), made on first use: a static initialiser that made a
     * subclass instance would have to run before the subclass exists.
     */
    private static TimeZone[] zones;
    private static TimeZone gmtZone;
    private static TimeZone defaultZone;
    private static String[] availableIds;

    /** For subclasses. */
    public TimeZone() {
    }

    /** The offset from GMT in milliseconds at the given local date and time of day. */
    public abstract int getOffset(int era, int year, int month, int day, int dayOfWeek, int millis);

    /** The offset from GMT in milliseconds without daylight saving. */
    public abstract int getRawOffset();

    /** Whether the zone has daylight saving time. */
    public abstract boolean useDaylightTime();

    /** The zone's name; null here, subclasses name themselves. */
    public String getID() {
        return null;
    }

    /**
     * The zone of the given name: a named zone itself, a new zone for a valid custom
     * "GMT[+-]hh[[:]mm]" name, else GMT. NullPointerException for null.
     */
    public static synchronized TimeZone getTimeZone(String ID) {
        if (ID == null) {
            throw new NullPointerException();
        }
        TimeZone[] table = zoneTable();
        for (int i = 0; i < table.length; i++) {
            if (ID.equals(table[i].getID())) {
                return table[i];
            }
        }
        TimeZone custom;
        try {
            custom = parseCustom(ID);
        } catch (NumberFormatException e) {
            custom = null;
        }
        if (custom != null) {
            return custom;
        }
        if (gmtZone == null) {
            gmtZone = getTimeZone("GMT");
        }
        return gmtZone;
    }

    /** The table of named zones, made on first use (callers hold the class's monitor). */
    private static TimeZone[] zoneTable() {
        if (zones == null) {
            zones = new TimeZone[] {new TimeZoneImpl("GMT", 0)};
        }
        return zones;
    }

    /** The zone of a custom "GMT" name, or null when the name is not of that form. */
    private static TimeZone parseCustom(String id) {
        int len = id.length();
        if (len < 5 || !id.startsWith("GMT")) {
            return null;
        }
        char sign = id.charAt(3);
        int colon = id.indexOf(':', 4);
        String hours;
        String minutes = null;
        if (colon >= 0) {
            if (colon < 5 || colon > 6 || len != colon + 3) {
                return null;
            }
            hours = id.substring(4, colon);
            minutes = id.substring(colon + 1);
        } else if (len > 8) {
            return null;
        } else if (len <= 6) {
            hours = id.substring(4);
        } else {
            hours = id.substring(4, len - 2);
            minutes = id.substring(len - 2);
        }
        int h = parseDigits(hours);
        int m = minutes == null ? 0 : parseDigits(minutes);
        if (h < 0 || h > 23 || m < 0 || m > 59) {
            return null;
        }
        if (sign == '+') {
            return new TimeZoneImpl(h * 60 + m);
        }
        if (sign == '-') {
            return new TimeZoneImpl(-(h * 60 + m));
        }
        return null;
    }

    /** The value of a decimal digit string; -1 for anything with another character (a sign too). */
    private static int parseDigits(String s) {
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c < '0' || c > '9') {
                return -1;
            }
        }
        return Integer.parseInt(s);
    }

    /** The default zone, read once from "com.zelk.system.timezone" ("GMT" when absent). */
    public static synchronized TimeZone getDefault() {
        if (defaultZone == null) {
            String id = System.getProperty("com.zelk.system.timezone");
            defaultZone = getTimeZone(id == null ? "GMT" : id);
        }
        return defaultZone;
    }

    /** The names of the named zones; the same array on every call. */
    public static synchronized String[] getAvailableIDs() {
        if (availableIds == null) {
            TimeZone[] table = zoneTable();
            String[] ids = new String[table.length];
            for (int i = 0; i < ids.length; i++) {
                ids[i] = table[i].getID();
            }
            availableIds = ids;
        }
        return availableIds;
    }
}
