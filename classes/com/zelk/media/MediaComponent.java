/* The root of every player implementation and media source: it carries the content type. */
package com.zelk.media;

public abstract class MediaComponent {
    /** The MIME type of the content; set by the factory that made the object. */
    public String contentType;
}
