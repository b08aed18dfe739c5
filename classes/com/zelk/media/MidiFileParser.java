/*
 * Reads Standard MIDI Files for their header and text metadata (the sound itself is played by
 * the native engine). Track lengths are unsigned and read only as far as the input really
 * holds bytes, and a division of zero is a format error, so no file can make it allocate more
 * than it is or divide by zero.
 */
package com.zelk.media;

import java.io.ByteArrayOutputStream;
import java.io.IOException;

public class MidiFileParser extends MediaSource implements MetadataSource {
    int tracksLeft;
    int tracksRead;
    int format;
    int division;
    /** Q8 speed factor, 256 normal. */
    int rateFactor = 256;
    /** ms per quarter note. */
    int tempo = 500;
    /** Q8 ms per tick. */
    long tickLength;
    long lastTempoTick;
    long lastTempoMs;
    StringBuffer lyrics;
    int titleCount;
    MetadataCollector collector;
    MidiTrackReader track;
    /** Where the next track chunk starts. */
    private int nextTrack;

    public void setCollector(MetadataCollector c) {
        lyrics = null;
        titleCount = 1;
        collector = c;
    }

    public void prepare() throws IOException {
        track = null;
        lastTempoTick = 0;
        lastTempoMs = 0;
        tempo = 500;
        try {
            positionAt(0);
            if (!"MThd".equals(readTag())) {
                fail("expected MIDI header");
            }
            if (readInt(true) != 6) {
                fail("malformed MIDI header");
            }
            format = readShort(true);
            if (format > 2) {
                fail("bad MIDI format " + format);
            }
            tracksLeft = readShort(true);
            tracksRead = 0;
            if (format == 0 && tracksLeft != 1) {
                fail("too many tracks MIDI format 0");
            }
            division = readShort(true);
            computeTickLength();
            nextTrack = getPosition();
        } catch (IOException e) {
            fail("unexpected end of data");
        }
    }

    /** Q8 ms per tick from the division, the tempo and the rate. */
    void computeTickLength() {
        if ((division & 0x8000) == 0) {
            if (division == 0) {
                fail("bad division 0");
            }
            tickLength = (((long) tempo << 8) * rateFactor) / ((long) division << 8);
        } else {
            int fps = -(byte) (division >> 8);
            int tpf = division & 0xFF;
            if (fps <= 0 || tpf == 0) {
                fail("bad division " + division);
            }
            tickLength = ((long) rateFactor * 1000 << 8) / ((long) (fps * tpf) << 8);
        }
    }

    /** The time in ms of tick. */
    public long tickToMs(long tick) {
        return lastTempoMs + (((tick - lastTempoTick) * tickLength) >> 8);
    }

    /** A tempo change at tick to usPerQuarter / 1000 ms per quarter note. */
    void tempoChange(long tick, int msPerQuarter) {
        lastTempoMs = tickToMs(tick);
        lastTempoTick = tick;
        tempo = msPerQuarter;
        computeTickLength();
    }

    /** Reads the next MTrk chunk into a track reader. */
    void readTrack() throws IOException {
        try {
            seek(nextTrack);
            String tag = readTag();
            if (!"MTrk".equals(tag)) {
                fail("expected MIDI track, got '" + tag + "'");
            }
            tracksRead++;
            tracksLeft--;
            long len = readInt(true) & 0xFFFFFFFFL;
            if (length >= 0 && len > length - getPosition()) {
                fail("truncated MIDI track");
            }
            ByteArrayOutputStream out = new ByteArrayOutputStream(len < 4096 ? (int) len : 4096);
            byte[] piece = new byte[4096];
            long left = len;
            while (left > 0) {
                int n = read(piece, 0, left < 4096 ? (int) left : 4096);
                if (n <= 0) {
                    fail("truncated MIDI track");
                }
                out.write(piece, 0, n);
                left -= n;
            }
            nextTrack = getPosition();
            track = new MidiTrackReader(this, out.toByteArray(), tracksRead);
        } catch (IOException e) {
            fail("unexpected end of data");
        }
    }

    public boolean nextItem() throws IOException {
        while (true) {
            if (track != null) {
                MetadataItem item = track.nextItem();
                if (item != null) {
                    deliver(item);
                    return true;
                }
            }
            if (tracksLeft > 0) {
                readTrack();
                continue;
            }
            if (lyrics != null && lyrics.length() > 0) {
                MetadataItem item = new MetadataItem(4, "lyrics", lyrics.toString());
                lyrics = null;
                deliver(item);
                return true;
            }
            return false;
        }
    }

    /** Hands an item to the collector. */
    private void deliver(MetadataItem item) {
        if (collector != null) {
            collector.addMetaDataItem(item);
        }
    }

    /** The item of a text meta event of type at time, or null. */
    MetadataItem textItem(int type, long time, String text, int trackNo) {
        switch (type) {
            case 0:
                if (time > 0) {
                    fail("sequence number after time zero");
                }
                return null;
            case 1:
                if (text.length() < 2 || text.charAt(0) != '@') {
                    return null;
                }
                char c = text.charAt(1);
                if (c == 'T') {
                    String value = text.substring(2);
                    titleCount++;
                    if (titleCount == 2) {
                        return new MetadataItem(3, null, value);
                    }
                    return new MetadataItem(4, "title" + titleCount, value);
                }
                if (c == 'L') {
                    return new MetadataItem(4, "language", text.substring(2));
                }
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                    return new MetadataItem(4, "@" + Character.toUpperCase(c), text.substring(2));
                }
                return null;
            case 2:
                return new MetadataItem(2, null, text);
            case 3:
                return new MetadataItem(4, "track" + trackNo, text);
            case 4:
                return new MetadataItem(4, "instrument" + trackNo, text);
            case 5:
                if (lyrics == null) {
                    lyrics = new StringBuffer();
                }
                lyrics.append(text);
                return null;
            case 8:
                return new MetadataItem(4, "patch" + trackNo, text);
            case 9:
                return new MetadataItem(4, "device" + trackNo, text);
            default:
                return null;
        }
    }

    public void finish() {
        try {
            dropWindow();
        } catch (IOException e) {
            // the window is gone either way
        }
    }

    public int getFormat() {
        return format;
    }

    /** Q8 ms per tick. */
    public long getTickLength() {
        return tickLength;
    }
}
