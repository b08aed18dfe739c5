/* The playable kinds, their control masks, and the classes that implement each kind. */
package com.zelk.media;

import java.util.Vector;

public final class PlayerFactory extends ContentTypeRegistry {
    /** Kinds that play: tone sequence, MIDI, WAV. */
    static final int[] SUPPORTED = {1, 2, 3};

    private PlayerFactory() {
    }

    /** Whether kind plays. */
    public static boolean isSupportedKind(int kind) {
        for (int i = 0; i < SUPPORTED.length; i++) {
            if (SUPPORTED[i] == kind) {
                return true;
            }
        }
        return false;
    }

    /** The control mask of kind for locator (bits as in CoreBasicPlayer.controlNames). */
    public static int controlMask(int kind, String locator) {
        switch (kind) {
            case 1:
                return 0x460;
            case 2:
                return locator != null && locator.startsWith("device") ? 0x402 : 0x43f;
            case 3:
                return 0x421;
            default:
                return 0;
        }
    }

    /** The kind of type, or of it as a capture type; -1 when neither. */
    private static int anyKind(String type) {
        int k = kindOf(type);
        return k != -1 ? k : captureKindOf(type);
    }

    /** A player for type, or null when the type does not play. */
    public static CoreBasicPlayer createCorePlayer(String type, String locator, boolean captureStream) {
        int kind = anyKind(type);
        if (kind == -1) {
            return null;
        }
        if (captureStream) {
            kind |= 0x80;
        }
        if (!isSupportedKind(kind)) {
            return null;
        }
        return new CoreBasicPlayer(type, kind, controlMask(kind, locator));
    }

    /** The implementation object for type, or null. */
    public static PlayerBase createImplementation(String type) {
        int kind = anyKind(type);
        if (kind == -1) {
            return null;
        }
        PlayerBase p;
        if (kind == 1) {
            p = new ToneSequencePlayer();
        } else if (kind == 2) {
            p = new MidiPlatformPlayer();
        } else if (kind == 3) {
            p = new WavPlatformPlayer();
        } else {
            p = new PlatformPlayer(kind);
        }
        p.contentType = type;
        return p;
    }

    /** The source that reads content of type, or null. */
    public static MediaSource createSource(String type) {
        int kind = anyKind(type);
        if (kind == -1) {
            return null;
        }
        MediaSource s;
        if (kind == 1) {
            s = new ToneSequenceParser();
        } else if (kind == 2) {
            s = new MidiFileParser();
        } else if (kind == 3) {
            WavFileParser w = new WavFileParser();
            w.synthetic = false;
            s = w;
        } else {
            s = new MediaSource();
        }
        s.contentType = type;
        return s;
    }

    /** The MIME types that play, in table order. */
    public static Vector supportedTypes() {
        Vector v = new Vector(MIME_TYPES.length);
        for (int i = 0; i < MIME_TYPES.length; i++) {
            if (isSupportedKind(KINDS[i])) {
                v.addElement(MIME_TYPES[i]);
            }
        }
        return v;
    }
}
