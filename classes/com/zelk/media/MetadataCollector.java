/* Receives the metadata items a source finds. */
package com.zelk.media;

public interface MetadataCollector {
    /** One item. */
    void addMetaDataItem(MetadataItem item);
}
