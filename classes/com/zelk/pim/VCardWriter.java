/*
 * Writes one contact as a vCard 2.1 or 3.0 object. The forms differ in the version line, in
 * how types are written and in the names of the class and categories lines. A value holding a
 * line break or another control character goes out quoted-printable, so that it stays one
 * property.
 */
package com.zelk.pim;

import java.io.IOException;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.UnsupportedEncodingException;
import javax.microedition.pim.Contact;

public final class VCardWriter {
    public static final String[] SUPPORTED_FORMATS = {"VCARD/2.1", "VCARD/3.0"};

    /** The type words of ADDR and FORMATTED_ADDR, EMAIL and TEL, with their attribute bits, in order. */
    private static final int[] ADDR_BITS = {Contact.ATTR_HOME, Contact.ATTR_WORK, Contact.ATTR_PREFERRED};
    private static final String[] ADDR_WORDS = {"HOME", "WORK", "PREF"};
    private static final int[] EMAIL_BITS = {Contact.ATTR_PREFERRED, Contact.ATTR_HOME, Contact.ATTR_WORK};
    private static final String[] EMAIL_WORDS = {"PREF", "HOME", "WORK"};
    private static final int[] TEL_BITS = {Contact.ATTR_PREFERRED, Contact.ATTR_HOME, Contact.ATTR_WORK,
        Contact.ATTR_FAX, Contact.ATTR_MOBILE, Contact.ATTR_PAGER, Contact.ATTR_AUTO, Contact.ATTR_SMS};
    private static final String[] TEL_WORDS = {"PREF", "HOME", "WORK", "FAX", "CELL", "PAGER", "CAR", "MSG"};

    private final OutputStreamWriter out;
    private final boolean version30;

    /** A writer over os in the encoding enc for the data format. */
    public VCardWriter(OutputStream os, String dataFormat, String enc) throws UnsupportedEncodingException {
        out = new OutputStreamWriter(os, enc);
        version30 = SUPPORTED_FORMATS[1].equals(dataFormat);
    }

    public void beginCard() throws IOException {
        out.write("BEGIN: VCARD\r\nVERSION: ");
        out.write(version30 ? "3.0" : "2.1");
        out.write("\r\n");
    }

    public void endCard() throws IOException {
        out.write("END: VCARD\r\n");
        // the text reaches the caller's stream whole; the stream itself stays open
        out.flush();
    }

    /** The categories, separated by ",". */
    public void writeCategories(String[] categories) throws IOException {
        out.write(version30 ? "CATEGORIES: " : "X-ZELK-CATEGORIES: ");
        for (int i = 0; i < categories.length; i++) {
            if (i > 0) {
                out.write(',');
            }
            out.write(categories[i]);
        }
        out.write("\r\n");
    }

    /** The property name of a contact field ("" for none). */
    private String propertyName(int field) {
        switch (field) {
            case Contact.ADDR: return "ADR";
            case Contact.BIRTHDAY: return "BDAY";
            case Contact.CLASS: return version30 ? "CLASS" : "X-ZELK-CLASS";
            case Contact.EMAIL: return "EMAIL";
            case Contact.FORMATTED_ADDR: return "LABEL";
            case Contact.FORMATTED_NAME: return "FN";
            case Contact.NAME: return "N";
            case Contact.NICKNAME: return "NICKNAME";
            case Contact.NOTE: return "NOTE";
            case Contact.ORG: return "ORG";
            case Contact.PHOTO: return "PHOTO";
            case Contact.PHOTO_URL: return "PHOTO;VALUE=URL";
            case Contact.PUBLIC_KEY: return "KEY";
            case Contact.PUBLIC_KEY_STRING: return "X-ZELK-KEY-STR";
            case Contact.REVISION: return "REV";
            case Contact.TEL: return "TEL";
            case Contact.TITLE: return "TITLE";
            case Contact.UID: return "UID";
            case Contact.URL: return "URL";
            default: return "";
        }
    }

    /** One line per value of a contact field. */
    public void writeField(int field, PIMItemImpl item) throws IOException {
        int n = item.countValues(field);
        String name = propertyName(field);
        for (int i = 0; i < n; i++) {
            int attributes = item.getAttributes(field, i);
            String params = typeParameters(field, attributes);
            String value;
            switch (field) {
                case Contact.ADDR:
                case Contact.NAME:
                    value = join(item.getStringArray(field, i));
                    break;
                case Contact.BIRTHDAY:
                case Contact.REVISION:
                    value = VCalendarWriter.formatDateTime(item.getDate(field, i));
                    break;
                case Contact.CLASS:
                    value = VCalendarWriter.classText(item.getInt(field, i));
                    break;
                case Contact.PHOTO:
                case Contact.PUBLIC_KEY:
                    // the bytes hold Base64 text already; they are never quoted again
                    value = new String(item.getBinary(field, i));
                    if (value != null) {
                        out.write(name);
                        out.write(params);
                        out.write(": ");
                        out.write(value);
                        out.write("\r\n");
                    }
                    continue;
                default:
                    value = propertyName(field).length() == 0 ? null : item.getString(field, i);
                    break;
            }
            VCalendarWriter.writeLine(out, name, params, value);
        }
    }

    /** The elements joined with ";", null elements as nothing. */
    private static String join(String[] a) {
        StringBuffer sb = new StringBuffer();
        for (int i = 0; i < a.length; i++) {
            if (i > 0) {
                sb.append(';');
            }
            if (a[i] != null) {
                sb.append(a[i]);
            }
        }
        return sb.toString();
    }

    /** The type parameters of a value's attributes (";HOME;WORK" or ";TYPE=HOME,WORK"). */
    String typeParameters(int field, int attributes) {
        int[] bits;
        String[] words;
        switch (field) {
            case Contact.ADDR:
            case Contact.FORMATTED_ADDR:
                bits = ADDR_BITS;
                words = ADDR_WORDS;
                break;
            case Contact.EMAIL:
                bits = EMAIL_BITS;
                words = EMAIL_WORDS;
                break;
            case Contact.TEL:
                bits = TEL_BITS;
                words = TEL_WORDS;
                break;
            default:
                bits = new int[0];
                words = new String[0];
                break;
        }
        String separator = version30 ? "," : ";";
        StringBuffer sb = new StringBuffer();
        for (int i = 0; i < bits.length; i++) {
            if ((attributes & bits[i]) != 0) {
                sb.append(separator).append(words[i]);
            }
        }
        if (version30 && sb.length() > 0) {
            sb.setCharAt(0, ';');
            sb.insert(1, "TYPE=");
        }
        if (field == Contact.PHOTO || field == Contact.PUBLIC_KEY) {
            sb.append(";ENCODING=BASE64");
        }
        return sb.toString();
    }
}
