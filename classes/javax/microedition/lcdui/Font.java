/*
 * A MIDP font: face, style and size with the metrics the native computes once per Font.
 * Fonts are shared through a cache keyed by face | style | size and never leave it.
 */
package javax.microedition.lcdui;

import java.util.Hashtable;

public final class Font {
    public static final int FACE_SYSTEM = 0;
    public static final int FACE_MONOSPACE = 32;
    public static final int FACE_PROPORTIONAL = 64;
    public static final int STYLE_PLAIN = 0;
    public static final int STYLE_BOLD = 1;
    public static final int STYLE_ITALIC = 2;
    public static final int STYLE_UNDERLINED = 4;
    public static final int SIZE_SMALL = 8;
    public static final int SIZE_MEDIUM = 0;
    public static final int SIZE_LARGE = 16;
    public static final int FONT_STATIC_TEXT = 0;
    public static final int FONT_INPUT_TEXT = 1;

    private static final Hashtable cache = new Hashtable(4);
    /** Made on first use: every class initialiser runs when the VM starts, fonts or not. */
    private static Font defaultFont;

    int face;
    int style;
    int size;
    int baseline;
    int height;

    /** A font of the three values; the native stores its baseline and height. */
    private Font(int face, int style, int size) {
        this.face = face;
        this.style = style;
        this.size = size;
        init(this, face, style, size);
    }

    public static Font getDefaultFont() {
        synchronized (cache) {
            if (defaultFont == null) {
                defaultFont = new Font(FACE_SYSTEM, STYLE_PLAIN, SIZE_MEDIUM);
            }
            return defaultFont;
        }
    }

    public static Font getFont(int fontSpecifier) {
        if (fontSpecifier != FONT_STATIC_TEXT && fontSpecifier != FONT_INPUT_TEXT) {
            throw new IllegalArgumentException();
        }
        return getDefaultFont();
    }

    public static Font getFont(int face, int style, int size) {
        if (face != FACE_SYSTEM && face != FACE_MONOSPACE && face != FACE_PROPORTIONAL) {
            throw new IllegalArgumentException();
        }
        if ((style & ~7) != 0) {
            throw new IllegalArgumentException();
        }
        if (size != SIZE_SMALL && size != SIZE_MEDIUM && size != SIZE_LARGE) {
            throw new IllegalArgumentException();
        }
        Integer key = new Integer(face | style | size);
        synchronized (cache) {
            Font f = (Font) cache.get(key);
            if (f == null) {
                f = face == FACE_SYSTEM && style == STYLE_PLAIN && size == SIZE_MEDIUM
                    ? getDefaultFont() : new Font(face, style, size);
                cache.put(key, f);
            }
            return f;
        }
    }

    public int getStyle() {
        return style;
    }

    public int getSize() {
        return size;
    }

    public int getFace() {
        return face;
    }

    public boolean isPlain() {
        return style == STYLE_PLAIN;
    }

    public boolean isBold() {
        return (style & STYLE_BOLD) != 0;
    }

    public boolean isItalic() {
        return (style & STYLE_ITALIC) != 0;
    }

    public boolean isUnderlined() {
        return (style & STYLE_UNDERLINED) != 0;
    }

    public int getHeight() {
        return height;
    }

    public int getBaselinePosition() {
        return baseline;
    }

    public native int charWidth(char ch);

    public native int charsWidth(char[] ch, int offset, int length);

    public native int stringWidth(String str);

    public native int substringWidth(String str, int offset, int len);

    /** Computes the metrics of face, style and size into f's baseline and height. */
    private static native void init(Font f, int face, int style, int size);
}
