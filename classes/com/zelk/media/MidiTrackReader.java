/* The events of one MTrk chunk, read for their metadata. */
package com.zelk.media;

final class MidiTrackReader {
    long time;
    /** Last status; -1 at the end of the track, -2 before the first. */
    int status = -2;
    final int length;
    final int trackNo;
    final byte[] bytes;
    int pos;
    final MidiFileParser parser;

    MidiTrackReader(MidiFileParser parser, byte[] bytes, int trackNo) {
        this.parser = parser;
        this.bytes = bytes;
        this.length = bytes.length;
        this.trackNo = trackNo;
    }

    /** A variable-length number of at most 4 bytes. */
    int readVarLen() {
        int v = 0;
        for (int i = 0; i < 4; i++) {
            if (pos >= length) {
                return v;
            }
            int b = bytes[pos++] & 0xFF;
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) {
                return v;
            }
        }
        MediaSource.fail("malformed multibyte value");
        return 0;
    }

    /** Events until one gives an item; null at the end of the track. */
    MetadataItem nextItem() {
        while (status != -1 && length - pos >= 2) {
            time += readVarLen();
            if (pos >= length) {
                MediaSource.fail("expected MIDI event");
            }
            int b = bytes[pos] & 0xFF;
            if ((b & 0x80) != 0) {
                status = b;
                pos++;
            }
            if (pos >= length || status < 0) {
                MediaSource.fail("expected MIDI event");
            }
            if (status == 0xF0 || status == 0xF7) {
                int n = readVarLen();
                if (n > length - pos) {
                    MediaSource.fail("expected sysex event data");
                }
                pos += n;
            } else if (status == 0xFF) {
                int type = bytes[pos++] & 0xFF;
                int n = readVarLen();
                if (n > length - pos) {
                    MediaSource.fail("truncated midi meta data");
                }
                if (type == 0x2F) {
                    status = -1;
                    return null;
                }
                if (type == 0x51) {
                    if (n != 3) {
                        MediaSource.fail("bad tempo event");
                    }
                    int us = ((bytes[pos] & 0xFF) << 16) | ((bytes[pos + 1] & 0xFF) << 8)
                        | (bytes[pos + 2] & 0xFF);
                    parser.tempoChange(time, us / 1000);
                } else if (type == 0x58 && n != 4) {
                    MediaSource.fail("bad time signature event");
                }
                String text = new String(bytes, pos, n);
                pos += n;
                MetadataItem item = parser.textItem(type, time, text, trackNo);
                if (item != null) {
                    return item;
                }
            } else {
                int n = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
                pos += n;
                if (pos > length) {
                    pos = length;
                }
            }
        }
        return null;
    }
}
