/* A source that reads its file's header and metadata (the WAV and MIDI parsers). */
package com.zelk.media;

import java.io.IOException;

public interface MetadataSource {
    /** Where the items go. */
    void setCollector(MetadataCollector collector);

    /** Parses the header. */
    void prepare() throws IOException;

    /** Delivers the next item; false when there are no more. */
    boolean nextItem() throws IOException;

    /** Drops the read window. */
    void finish();
}
