/* Names the content type of media data. */
package javax.microedition.media.protocol;

public class ContentDescriptor {
    private String encoding;

    /** A descriptor of contentType. */
    public ContentDescriptor(String contentType) {
        encoding = contentType;
    }

    /** The content type. */
    public String getContentType() {
        return encoding;
    }
}
