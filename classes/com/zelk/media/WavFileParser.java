/*
 * Reads RIFF/WAVE files: the PCM format, the place and length of the sample data and the INFO
 * metadata. Every size read from the file is taken as unsigned and must fit the bytes left,
 * and only formats the audio output can play pass, so a bad file is a format error before any
 * buffer is sized from it. It is also the synthetic WAV source of tone sequences.
 */
package com.zelk.media;

import java.io.IOException;

public class WavFileParser extends MediaSource implements MetadataSource {
    int infoLeft;
    MetadataCollector collector;
    /** RIFF bytes left; a long because the field is an unsigned 32-bit size. */
    long riffLeft;
    boolean formatFound;
    boolean dataFound;
    int channels;
    int sampleRate;
    int bytesPerSecond;
    int blockAlign;
    int bitsPerSample;
    int dataLength;
    int dataStart;
    boolean synthetic;
    /** The exact duration of a synthetic source (the byte count rounds it down). */
    int syntheticMs;

    /** Turns this source into the synthetic PCM of a tone sequence. */
    void setSynthetic(MediaDataReader r, int nChannels, int rate, int bits, int durationMs) {
        contentType = "audio/x-wav";
        setReader(r, "audio/x-wav");
        synthetic = true;
        channels = nChannels;
        sampleRate = rate;
        bitsPerSample = bits;
        int bytesPerSample = (bits + 7) / 8;
        blockAlign = bytesPerSample;
        bytesPerSecond = bytesPerSample * rate;
        dataStart = 0;
        dataLength = (int) ((long) bytesPerSecond * durationMs / 1000);
        syntheticMs = durationMs;
        formatFound = true;
        dataFound = true;
    }

    public void setCollector(MetadataCollector c) {
        collector = c;
        if (!synthetic) {
            infoLeft = 0;
        }
    }

    public void prepare() throws IOException {
        if (synthetic) {
            return;
        }
        formatFound = false;
        readHeader();
    }

    /** Reads the header up to the data chunk. */
    void readHeader() throws IOException {
        dataFound = false;
        formatFound = false;
        riffLeft = 0;
        try {
            positionAt(0);
            if (!"RIFF".equals(readTag())) {
                fail("expected RIFF header");
            }
            riffLeft = readInt(false) & 0xFFFFFFFFL;
            if (!"WAVE".equals(readTag())) {
                fail("expected WAVE header");
            }
            riffLeft -= 4;
            walkChunks(false);
        } catch (IOException e) {
            fail("unexpected end of data");
        }
        if (!formatFound || !dataFound) {
            fail("no wav format and/or data in wav file");
        }
    }

    /** Reads the header when it has not been read yet. */
    void ensureHeader() throws IOException {
        if (!dataFound) {
            readHeader();
        }
    }

    /** Walks chunks while 8 RIFF bytes are left; stops at the data chunk or, when asked, after an INFO list header. */
    void walkChunks(boolean stopAtInfo) throws IOException {
        while (riffLeft >= 8) {
            String tag = readTag();
            long size = readInt(false) & 0xFFFFFFFFL;
            riffLeft -= 8;
            if ((size & 1) != 0 && size < riffLeft) {
                size++;
            }
            if (size > riffLeft) {
                fail("chunk extends past file end");
            }
            if ("LIST".equals(tag)) {
                if (size < 4) {
                    fail("chunk extends past file end");
                }
                String type = readTag();
                if ("INFO".equals(type)) {
                    infoLeft = (int) (size - 4);
                    if (stopAtInfo) {
                        riffLeft -= size;
                        return;
                    }
                    if (collector != null) {
                        while (infoLeft > 0) {
                            readInfoItem();
                        }
                    } else {
                        skipOrFail(infoLeft, "LIST");
                        infoLeft = 0;
                    }
                } else {
                    skipOrFail(size - 4, "LIST");
                }
                riffLeft -= size;
            } else if ("fmt ".equals(tag)) {
                if (formatFound) {
                    fail("only one format chunk allowed");
                }
                if (size < 16) {
                    fail("malformed format chunk");
                }
                readShort(false);
                channels = readShort(false);
                sampleRate = readInt(false);
                bytesPerSecond = readInt(false);
                blockAlign = readShort(false);
                bitsPerSample = readShort(false);
                checkFormat();
                skipOrFail(size - 16, tag);
                formatFound = true;
                riffLeft -= size;
            } else if ("data".equals(tag)) {
                if (!formatFound) {
                    fail("no format chunk before the data chunk");
                }
                if (dataFound) {
                    fail("only one data chunk allowed");
                }
                dataStart = getPosition();
                dataLength = (int) size;
                dataFound = true;
                return;
            } else {
                skipOrFail(size, tag);
                riffLeft -= size;
            }
        }
    }

    /** Refuses PCM formats the output cannot play, so no later division or buffer size can go wrong. */
    private void checkFormat() {
        if (channels < 1 || channels > 2 || (bitsPerSample != 8 && bitsPerSample != 16)
            || sampleRate < 1000 || sampleRate > 96000
            || blockAlign != channels * bitsPerSample / 8) {
            fail("unsupported wav format (" + channels + " channels, " + sampleRate + " Hz, "
                + bitsPerSample + " bits, block align " + blockAlign + ")");
        }
    }

    /** Skips n bytes of a chunk, failing when the input ends first. */
    private void skipOrFail(long n, String tag) throws IOException {
        if (n > Integer.MAX_VALUE || !skip((int) n)) {
            fail("expected " + n + " bytes in " + tag + " chunk");
        }
    }

    /** Reads one INFO item (or skips padding); delivers it to the collector. */
    boolean readInfoItem() throws IOException {
        while (infoLeft >= 8) {
            if (!ensure(4)) {
                fail("truncated file in metadata");
            }
            if (window[index] != 0) {
                break;
            }
            index++;
            position++;
            infoLeft--;
        }
        if (infoLeft < 8) {
            if (infoLeft > 0 && !skip(infoLeft)) {
                fail("truncated file in metadata");
            }
            infoLeft = 0;
            return false;
        }
        String tag = readTag();
        long size = readInt(false) & 0xFFFFFFFFL;
        infoLeft -= 8;
        if (size > infoLeft || size > WINDOW && window != buffer || !ensure((int) size)) {
            fail("expected " + size + " characters of metadata");
        }
        infoLeft -= (int) size;
        byte[] raw = takeWindow((int) size);
        String value;
        try {
            value = new String(raw, "ISO8859_1");
        } catch (java.io.UnsupportedEncodingException e) {
            value = new String(raw);
        }
        if ((size & 1) != 0 && infoLeft > 0) {
            if (!skip(1)) {
                fail("expected 1 characters of alignment after metadata");
            }
            infoLeft--;
        }
        int kind = "IART".equals(tag) ? 0 : "ICRD".equals(tag) ? 1 : "ICOP".equals(tag) ? 2
            : "INAM".equals(tag) ? 3 : 4;
        if (collector != null) {
            collector.addMetaDataItem(new MetadataItem(kind, tag, value));
        }
        return true;
    }

    public boolean nextItem() throws IOException {
        if (synthetic) {
            return false;
        }
        ensureHeader();
        if (infoLeft > 0 && readInfoItem()) {
            return true;
        }
        if (getPosition() == dataStart && riffLeft >= dataLength) {
            if (!skip(dataLength)) {
                return false;
            }
            riffLeft -= dataLength;
            walkChunks(true);
            if (infoLeft > 0) {
                return readInfoItem();
            }
        }
        return false;
    }

    public void finish() {
        try {
            dropWindow();
        } catch (IOException e) {
            // the window is gone either way
        }
    }

    /** Duration in ms, 64-bit intermediate; a synthetic source keeps its exact duration. */
    public int durationMs() throws IOException {
        ensureHeader();
        if (synthetic) {
            return syntheticMs;
        }
        return (int) ((long) (dataLength / blockAlign) * 1000 / sampleRate);
    }

    /** Length of the sample data in bytes. */
    public int dataBytes() throws IOException {
        ensureHeader();
        return dataLength;
    }

    public int seekTime(int ms) throws IOException {
        ensureHeader();
        if (ms < 0) {
            ms = 0;
        }
        long off = (long) bytesPerSecond * ms / 1000;
        off -= off % blockAlign;
        if (off > dataLength) {
            off = dataLength;
        }
        seek(dataStart + (int) off);
        return ms;
    }

    /** Reads sample data at the position: the count, or -1 at the end of the data. */
    public int readSamples(byte[] b, int off, int len) throws IOException {
        ensureHeader();
        long left = (long) dataStart + dataLength - getPosition();
        if (left < len) {
            len = left <= 0 ? 0 : (int) left;
        }
        int n = len > 0 ? read(b, off, len) : -1;
        if (n <= 0 && riffLeft > dataLength && !synthetic) {
            seek(dataStart + dataLength);
            riffLeft -= dataLength;
            walkChunks(false);
            riffLeft = 0;
        }
        return n > 0 ? n : -1;
    }

    public int getChannels() {
        return channels;
    }

    public int getSampleRate() {
        return sampleRate;
    }

    public int getBitsPerSample() {
        return bitsPerSample;
    }
}
