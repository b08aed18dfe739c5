/*
 * The key of the peer table: an engine handle whose hash is the handle itself.
 */
package javax.microedition.m3g;

final class PeerKey {
    int handle;

    PeerKey(int handle) {
        this.handle = handle;
    }

    public int hashCode() {
        return handle;
    }

    public boolean equals(Object o) {
        return o instanceof PeerKey && ((PeerKey) o).handle == handle;
    }

    public String toString() {
        return Integer.toString(handle);
    }
}
