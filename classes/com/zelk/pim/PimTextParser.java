/*
 * Reads one vCard (2.1, 3.0) or vCalendar (1.0) object from a byte stream. A character-driven
 * state machine checks the text and collects components, properties and parameters; the
 * builders (PimTextBuilder) then make Contact, Event and ToDo items of them through the PIM
 * lists, so every item rule applies. Reading stops right after the object's closing name, so
 * a further call on the same stream reads the next object.
 */
package com.zelk.pim;

import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.UnsupportedEncodingException;
import java.util.Vector;

import com.zelk.io.CharConv;

public final class PimTextParser {
    static final int ERROR = 0;
    static final int LINE_START = 1;
    static final int PARAM_NAME = 2;
    static final int PARAM_VALUE = 3;
    static final int VALUE = 4;
    static final int BEFORE_BEGIN = 5;
    static final int COMPONENT_NAME = 6;
    static final int SKIPPED_LINE = 7;
    static final int DONE = 8;
    static final int AFTER_BEGIN = 9;

    private static final char CR = '\r';
    private static final char LF = '\n';
    /** The longest name, parameter or value the reader collects; a longer one refuses the text. */
    static final int MAX_COLLECTED = 1 << 20;

    private static final String[] CARD_NAMES = {"FN", "N", "NICKNAME", "PHOTO", "BDAY", "ADR", "TITLE", "TEL",
        "LABEL", "EMAIL", "ROLE", "ORG", "NOTE", "REV", "URL", "UID", "KEY", "X-ZELK-KEY-STR", "X-ZELK-CLASS",
        "CLASS", "X-ZELK-CATEGORIES", "CATEGORIES", "VALUE", "TYPE", "ENCODING", "VERSION"};
    private static final String[] CALENDAR_NAMES = {"ENCODING", "VERSION"};
    private static final String[] ITEM_NAMES = {"CATEGORIES", "CLASS", "COMPLETED", "DALARM", "DESCRIPTION", "NOTE",
        "DUE", "DTEND", "EXRULE", "EXDATE", "LAST-MODIFIED", "REV", "LOCATION", "RNUM", "PRIORITY", "RDATE",
        "RRULE", "DTSTART", "STATUS", "SUMMARY", "UID", "VALUE", "TYPE", "ENCODING", "VERSION"};

    private final InputStream source;
    private final InputStreamReader mainReader;
    private final String encoding;
    private InputStreamReader valueReader;
    int state = BEFORE_BEGIN;
    private boolean stop;
    private boolean pushback;
    private char current;
    private final StringBuffer accumulator = new StringBuffer();
    private int depth;
    private String componentName;
    Vector components;
    private PimTextComponent component;
    private PimTextProperty property;
    private PimTextParam param;
    private int encodingCode;
    private String charset;
    private boolean blankSeen;
    private boolean dropValues;
    private boolean innerOpen;
    private boolean nestedCard;
    boolean nestedSeen;
    int isCalendar;
    int categoryMode = -1;
    String version = "";
    final PimListImpl targetList;

    /** A reader of source in an encoding, making items in targetList (or in default lists). */
    public PimTextParser(InputStream source, PimListImpl targetList, String encoding)
        throws UnsupportedEncodingException {
        this.source = source;
        this.targetList = targetList;
        this.mainReader = source == null ? null : new InputStreamReader(source, encoding);
        this.encoding = encoding;
    }

    /** The items of one object, or null when the text is not accepted. */
    public Vector parse() {
        PimTextBuilder builder = new PimTextBuilder(this);
        try {
            return parseAndBuild(builder);
        } finally {
            builder.closeDefaultLists();
        }
    }

    /** The two stages. */
    private Vector parseAndBuild(PimTextBuilder builder) {
        if (source == null) {
            return null;
        }
        char c = readChar();
        while (!stop && c == CR) {
            if (readChar() != LF) {
                stop = true;
                break;
            }
            c = readChar();
        }
        if (stop) {
            return null;
        }
        current = c;
        pushback = true;
        while (!stop) {
            char ch;
            if (pushback) {
                pushback = false;
                ch = current;
            } else {
                ch = readChar();
                current = ch;
            }
            if (depth == 0) {
                String s = (accumulator.toString() + ch).trim();
                if (s.equalsIgnoreCase("VCALENDAR")) {
                    state = DONE;
                    stop = true;
                } else if (s.equalsIgnoreCase("VCARD")) {
                    if (component != null && components != null) {
                        components.addElement(component);
                    }
                    state = DONE;
                    stop = true;
                }
            }
            if (stop) {
                if (innerOpen) {
                    state = DONE;
                }
                break;
            }
            step(ch);
            if (accumulator.length() > MAX_COLLECTED) {
                state = ERROR;
            }
            if (state == DONE || state == ERROR) {
                stop = true;
            }
        }
        if (innerOpen && state != ERROR) {
            // the end of the stream inside an inner component: what was finished before it stands
            state = DONE;
        }
        if (state != DONE) {
            return null;
        }
        categoryMode = isCalendar;
        if (components == null) {
            return null;
        }
        return isCalendar == 1 ? builder.buildCalendarItems(components) : builder.buildCards(components);
    }

    /** One character from the value's reader or the main reader; 0 and stop at the end or on error. */
    private char readChar() {
        try {
            int c = valueReader != null ? valueReader.read() : mainReader.read();
            if (c < 0) {
                stop = true;
                return 0;
            }
            return (char) c;
        } catch (IOException e) {
            stop = true;
            return 0;
        } catch (RuntimeException e) {
            stop = true;
            return 0;
        }
    }

    /** Runs the handler of the current state. */
    private void step(char ch) {
        switch (state) {
            case LINE_START:
            case AFTER_BEGIN:
                propertyName(ch);
                break;
            case PARAM_NAME:
                paramName(ch);
                break;
            case PARAM_VALUE:
                paramValue(ch);
                break;
            case VALUE:
                value(ch);
                break;
            case BEFORE_BEGIN:
                beforeBegin(ch);
                break;
            case COMPONENT_NAME:
                componentNameChar(ch);
                break;
            case SKIPPED_LINE:
                skippedLine(ch);
                break;
            default:
                state = ERROR;
                break;
        }
    }

    /** Letters, digits, "-" and "_". */
    private static boolean isNameChar(char c) {
        return c == '-' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }

    /** Space or tab. */
    private static boolean isBlank(char c) {
        return c == ' ' || c == '\t';
    }

    /** Codes 1..127 but controls, quotation mark, colon, semicolon and comma. */
    private static boolean isSafeParamChar(char c) {
        return c > 31 && c <= 127 && c != '"' && c != ':' && c != ';' && c != ',';
    }

    /** Collects a character of a name or parameter; a line end must be followed by a folded line. */
    private void collect(char ch) {
        if (ch != CR) {
            accumulator.append(ch);
            return;
        }
        if (readChar() != LF) {
            state = ERROR;
            return;
        }
        if (accumulator.length() == 0) {
            return;
        }
        char next = readChar();
        if (!isBlank(next)) {
            state = ERROR;
        }
    }

    /** Before the first BEGIN: only "BEGIN:" may come. */
    private void beforeBegin(char ch) {
        if (!(isNameChar(ch) || ch == '.' || ch == ':' || isBlank(ch) || ch == CR)) {
            state = ERROR;
            return;
        }
        if (ch == ':') {
            String a = accumulator.toString();
            if (a.trim().equalsIgnoreCase("BEGIN") && startsWithIgnoreCase(a, "BEGIN")) {
                depth++;
                accumulator.setLength(0);
                state = COMPONENT_NAME;
            } else {
                state = ERROR;
            }
            return;
        }
        collect(ch);
    }

    /** Whether s starts with p, ignoring case. */
    private static boolean startsWithIgnoreCase(String s, String p) {
        return s.length() >= p.length() && s.substring(0, p.length()).equalsIgnoreCase(p);
    }

    /** Whether s ends with p, ignoring case. */
    private static boolean endsWithIgnoreCase(String s, String p) {
        return s.length() >= p.length() && s.substring(s.length() - p.length()).equalsIgnoreCase(p);
    }

    /** The name after BEGIN: or END:, ended by its line break. */
    private void componentNameChar(char ch) {
        if (ch != CR) {
            if ("ACDELNORTVacdelnortv".indexOf(ch) < 0 && !isBlank(ch)) {
                state = ERROR;
            } else {
                accumulator.append(ch);
            }
            return;
        }
        if (readChar() != LF) {
            state = ERROR;
            return;
        }
        String name = accumulator.toString().trim();
        if (name.equalsIgnoreCase("VCARD")) {
            if (depth == 1 && !nestedCard) {
                components = new Vector(10, 0);
                component = new PimTextComponent();
                isCalendar = 0;
                enter("VCARD");
            } else if (depth == 2) {
                nestedCard = true;
                nestedSeen = true;
                appendComponent();
                component = new PimTextComponent();
                innerOpen = true;
                enter("VCARD");
            } else if (depth == 1) {
                nestedCard = false;
                if (innerOpen) {
                    appendComponent();
                    component = null;
                    innerOpen = false;
                    enter("VCARD");
                } else {
                    state = ERROR;
                }
            } else {
                state = nestedCard ? ERROR : DONE;
            }
        } else if (name.equalsIgnoreCase("VCALENDAR")) {
            if (depth == 1 && components == null) {
                components = new Vector(10, 0);
                component = new PimTextComponent();
                isCalendar = 1;
                enter("VCALENDAR");
            } else {
                state = DONE;
            }
        } else if (name.equalsIgnoreCase("VEVENT") || name.equalsIgnoreCase("VTODO")) {
            if (depth == 2 && components != null) {
                appendComponent();
                component = new PimTextComponent();
                innerOpen = true;
                enter(name.toUpperCase());
            } else if (depth == 1 && innerOpen && component != null) {
                component.kind = name.toUpperCase();
                appendComponent();
                component = null;
                innerOpen = false;
                enter("VCALENDAR");
            } else {
                state = ERROR;
            }
        } else {
            state = DONE;
        }
    }

    /** Appends the current component when there is one. */
    private void appendComponent() {
        if (component != null && components != null) {
            components.addElement(component);
        }
    }

    /** State 9 for a component's properties. */
    private void enter(String name) {
        componentName = name;
        accumulator.setLength(0);
        state = AFTER_BEGIN;
    }

    /** Whether name is a known property of the current component. */
    private boolean isKnownProperty(String name) {
        String[] names;
        if ("VCARD".equals(componentName)) {
            names = CARD_NAMES;
        } else if ("VCALENDAR".equals(componentName)) {
            names = CALENDAR_NAMES;
        } else if ("VEVENT".equals(componentName) || "VTODO".equals(componentName)) {
            names = ITEM_NAMES;
        } else {
            return false;
        }
        for (int i = 0; i < names.length; i++) {
            if (names[i].equalsIgnoreCase(name)) {
                return true;
            }
        }
        return false;
    }

    /** A property name at the start of a line (states 9 and 1). */
    private void propertyName(char ch) {
        boolean first = state == AFTER_BEGIN;
        if (!(isNameChar(ch) || isBlank(ch) || ch == ':' || ch == ';' || ch == CR || (!first && ch == '.'))) {
            state = ERROR;
            return;
        }
        String a = accumulator.toString();
        boolean depthOk = !first || depth == 1 || depth == 2;
        if (ch == ':') {
            if (a.trim().equalsIgnoreCase("END") && startsWithIgnoreCase(a, "END")) {
                depth--;
                if (!first || depth == 0 || depth == 1) {
                    state = COMPONENT_NAME;
                }
                property = null;
                accumulator.setLength(0);
            } else if (a.trim().equalsIgnoreCase("BEGIN") && endsWithIgnoreCase(a, "BEGIN")) {
                depth++;
                if (depth == 1) {
                    state = ERROR;
                } else {
                    state = COMPONENT_NAME;
                    accumulator.setLength(0);
                }
            } else if (depthOk && isKnownProperty(a)) {
                if (property == null) {
                    property = new PimTextProperty(a);
                }
                accumulator.setLength(0);
                state = VALUE;
            } else {
                state = SKIPPED_LINE;
                property = null;
                accumulator.setLength(0);
            }
            return;
        }
        if (ch == ';') {
            if ((first ? a.trim() : a).equalsIgnoreCase("END")) {
                state = ERROR;
            } else if (depthOk && isKnownProperty(a)) {
                if (property == null) {
                    property = new PimTextProperty(a);
                }
                accumulator.setLength(0);
                state = PARAM_NAME;
                blankSeen = false;
            } else {
                state = SKIPPED_LINE;
                property = null;
                accumulator.setLength(0);
            }
            return;
        }
        collect(ch);
    }

    /** Whether a parameter name may stand with "=" on the current property. */
    private boolean acceptsParam(String name) {
        String p = property.name.trim().toUpperCase();
        String n = name.toUpperCase();
        if (n.equals("ENCODING") || n.equals("CHARSET") || n.startsWith("X-")) {
            return true;
        }
        if (n.equals("TYPE")) {
            return p.equals("PHOTO") || p.equals("KEY") || p.equals("LOGO") || p.equals("EMAIL") || p.equals("TEL")
                || p.equals("ADR") || p.equals("LABEL");
        }
        if (n.equals("VALUE")) {
            return p.equals("PHOTO") || p.equals("KEY") || p.equals("LOGO");
        }
        return false;
    }

    /** A parameter name, or a bare type word. */
    private void paramName(char ch) {
        if (!(isNameChar(ch) || ch == CR || isBlank(ch) || ch == '=' || ch == ';' || ch == ':')) {
            state = ERROR;
            return;
        }
        if (isBlank(ch)) {
            blankSeen = true;
            return;
        }
        if (ch == '=') {
            String name = accumulator.toString().trim();
            if (!acceptsParam(name)) {
                state = ERROR;
                return;
            }
            param = new PimTextParam(name);
            property.params.addElement(param);
            String p = property.name.trim().toUpperCase();
            dropValues = name.equalsIgnoreCase("TYPE") && version.equals("2.1")
                && (p.equals("EMAIL") || p.equals("TEL") || p.equals("ADR") || p.equals("LABEL"));
            accumulator.setLength(0);
            state = PARAM_VALUE;
            blankSeen = true;
            return;
        }
        if (ch == ';' || ch == ':') {
            if (blankSeen) {
                state = ERROR;
                return;
            }
            param = new PimTextParam("TYPE");
            property.params.addElement(param);
            dropValues = false;
            state = PARAM_VALUE;
            current = ch;
            pushback = true;
            return;
        }
        collect(ch);
    }

    /** A parameter value, ended by ",", ";" or ":". */
    private void paramValue(char ch) {
        if (!(isSafeParamChar(ch) || ch == CR || ch == ',' || ch == ';' || ch == ':' || isBlank(ch))) {
            state = ERROR;
            return;
        }
        if (ch == ',' || ch == ';' || ch == ':') {
            String a = accumulator.toString();
            if (blankSeen && a.endsWith(a.trim())) {
                a = a.trim();
                blankSeen = false;
            }
            if (ch != ',') {
                if (param.name.equalsIgnoreCase("ENCODING")) {
                    if (a.equalsIgnoreCase("QUOTED-PRINTABLE")) {
                        encodingCode = 2;
                    } else if (a.equalsIgnoreCase("BASE64")) {
                        encodingCode = 1;
                    }
                } else if (param.name.equalsIgnoreCase("CHARSET")) {
                    charset = a.trim();
                }
            }
            if (!dropValues) {
                param.values.addElement(a);
            }
            accumulator.setLength(0);
            if (ch == ';') {
                state = PARAM_NAME;
                blankSeen = false;
            } else if (ch == ':') {
                state = VALUE;
                // A value in the text's own encoding goes on through the main reader: a second
                // reader over the same stream could lose what the first has read ahead.
                if (charset != null && !sameEncoding(charset, encoding)) {
                    try {
                        valueReader = new InputStreamReader(source, charset);
                    } catch (UnsupportedEncodingException e) {
                        state = ERROR;
                    }
                }
            }
            return;
        }
        collect(ch);
    }

    /** Whether a character may stand in a TEL value. */
    private boolean isTelChar(char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_'
            || ch == '-' || isBlank(ch) || ch == ',' || ch == CR || ch == '(' || ch == ')' || ch == '#' || ch == '*'
            || ch == '+' || (ch == '=' && encodingCode == 2);
    }

    /** A property value, which may be folded and, quoted-printable, continued after a soft break. */
    private void value(char ch) {
        if (property.name.trim().equalsIgnoreCase("TEL") && !isTelChar(ch)) {
            state = ERROR;
            return;
        }
        if (ch != CR) {
            accumulator.append(ch);
            return;
        }
        if (readChar() != LF) {
            state = ERROR;
            return;
        }
        if (accumulator.length() == 0) {
            return;
        }
        char next = readChar();
        if (stop) {
            next = 0;
        }
        if (isBlank(next)) {
            return;
        }
        int n = accumulator.length();
        if (encodingCode == 2 && n > 0 && accumulator.charAt(n - 1) == '=' && !stop) {
            accumulator.setLength(n - 1);
            current = next;
            pushback = true;
            return;
        }
        if (!isKnownProperty(property.name)) {
            state = ERROR;
            return;
        }
        property.value = accumulator.toString().trim();
        if (property.name.trim().equalsIgnoreCase("VERSION")) {
            version = property.value;
        }
        if (component != null) {
            component.properties.addElement(property);
        }
        state = LINE_START;
        property = null;
        param = null;
        valueReader = null;
        charset = null;
        encodingCode = 0;
        accumulator.setLength(0);
        current = next;
        pushback = true;
    }

    /** The rest of a line that is skipped, with its continuation lines. */
    private void skippedLine(char ch) {
        if (ch != CR) {
            accumulator.setLength(0);
            return;
        }
        if (readChar() != LF) {
            return;
        }
        char next = readChar();
        if (isBlank(next)) {
            return;
        }
        state = LINE_START;
        current = next;
        pushback = true;
    }

    /** Whether two encoding names name the same converter (case, "-" and "_" ignored). */
    private static boolean sameEncoding(String a, String b) {
        return CharConv.normalizeName(a).equals(CharConv.normalizeName(b));
    }

    /** Whether the text reader runs on a calendar. */
    boolean calendar() {
        return isCalendar == 1;
    }
}
