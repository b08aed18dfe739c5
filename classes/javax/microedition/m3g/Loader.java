/*
 * Turns M3G files (or PNG and other images) into objects: the engine's file reader is fed in
 * blocks, and the external references it stops at are loaded here and handed back. The names
 * being loaded form a chain: a reference back into the chain, or a chain deeper than
 * MAX_XREF_DEPTH, is refused instead of recursing without end.
 */
package javax.microedition.m3g;

import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;
import javax.microedition.io.Connector;
import javax.microedition.lcdui.Image;

import com.zelk.system.Finalizable;

public class Loader implements Finalizable {
    static final int ERROR_NONE = -1;
    static final int ERROR_ABORT = -2;
    static final int ERROR_NOTFOUND = -3;
    static final int ERROR_READ = -4;
    static final int ERROR_UNABLETOCREATE = -5;
    static final int ERROR_UNABLETOFREE = -6;
    static final int ERROR_INVALIDHEADER = -7;
    static final int ERROR_INVALIDBODY = -8;
    static final int ERROR_INVALIDCHECKSUM = -9;
    static final int ERROR_UNKNOWN = -10;
    static final int ERROR_DATAPASTEOF = -11;

    /** How many files a chain of external references may hold, the first one included. */
    static final int MAX_XREF_DEPTH = 16;

    private static byte[] pngIdentifier;
    private static int m3gIdentifierLength;
    private static int BLOCK_SIZE;

    int vidizeDizovo;

    static {
        Engine.touchEngine();
        Engine.cacheFID(Loader.class, Engine.LOADER_FID);
        pngIdentifier = new byte[] {(byte) 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
        m3gIdentifierLength = 12;
        BLOCK_SIZE = 4096;
    }

    Loader(int handle) {
        vidizeDizovo = handle;
    }

    public static Object3D[] load(String name) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        return loadResource(name, true, new Vector());
    }

    public static Object3D[] load(byte[] data, int offset) throws IOException {
        if (offset < 0) {
            throw new IndexOutOfBoundsException();
        }
        if (data == null) {
            throw new NullPointerException();
        }
        if (offset >= data.length) {
            throw new IndexOutOfBoundsException();
        }
        return loadData(data, offset, true);
    }

    /** A new engine loader; failures become IOExceptions (SecurityExceptions stay). */
    private static Loader makeLoader() throws IOException {
        try {
            return (Loader) Engine.getPeer(create());
        } catch (SecurityException e) {
            throw new SecurityException(e.getMessage());
        } catch (RuntimeException e) {
            throw asIOException(e);
        }
    }

    private static IOException asIOException(Exception e) {
        String message = e.getMessage();
        return message == null ? new IOException() : new IOException(message);
    }

    private static Object3D[] loadData(byte[] data, int offset, boolean admitVariant)
            throws IOException {
        Loader loader = makeLoader();
        int rc;
        try {
            rc = loader.onDataStart(admitVariant);
            int rest = data.length - offset;
            int pos = offset;
            if (rc == ERROR_NONE && rest > m3gIdentifierLength) {
                rc = loader.onData(data, offset, m3gIdentifierLength);
                pos = offset + m3gIdentifierLength;
                rest -= m3gIdentifierLength;
            }
            if (rc == ERROR_NONE) {
                rc = loader.onData(data, pos, rest);
            }
            if (rc >= 0) {
                resolveXrefs(loader, null, new Vector());
                rc = loader.onData(data, pos + rc, rest - rc);
            }
            if (rc == ERROR_NONE || rc == ERROR_DATAPASTEOF) {
                rc = loader.onDataEnd();
            }
            if (rc == ERROR_NONE) {
                return getRoots(loader);
            }
        } catch (SecurityException e) {
            loader.onError(ERROR_UNKNOWN);
            throw new SecurityException(e.getMessage());
        } catch (Exception e) {
            loader.onError(ERROR_UNKNOWN);
            throw asIOException(e);
        }
        try {
            int length = data.length - offset;
            Object3D image = loadPngData(data, offset, length);
            if (image == null) {
                image = loadImageData(data, offset, length);
            }
            return new Object3D[] {image};
        } catch (SecurityException e) {
            throw new SecurityException(e.getMessage());
        } catch (RuntimeException e) {
            throw asIOException(e);
        }
    }

    /** Loads a named file; chain holds the names of the files whose references led here. */
    private static Object3D[] loadResource(String name, boolean admitVariant, Vector chain)
            throws IOException {
        if (chain.contains(name)) {
            throw new IOException("XREF resource [" + name + "] refers back to itself.");
        }
        if (chain.size() >= MAX_XREF_DEPTH) {
            throw new IOException("XREF resource [" + name + "] is nested too deeply.");
        }
        Loader loader = makeLoader();
        InputStream stream = null;
        int rc;
        chain.addElement(name);
        try {
            stream = openResource(name);
            rc = loader.onDataStart(admitVariant);
            byte[] buffer = new byte[BLOCK_SIZE];
            if (rc == ERROR_NONE) {
                int n = stream.read(buffer, 0, m3gIdentifierLength);
                if (n != -1) {
                    rc = loader.onData(buffer, 0, n);
                }
            }
            while (rc == ERROR_NONE) {
                int n = stream.read(buffer, 0, BLOCK_SIZE);
                if (n == -1) {
                    break;
                }
                rc = loader.onData(buffer, 0, n);
                if (rc >= 0) {
                    resolveXrefs(loader, name, chain);
                    rc = loader.onData(buffer, rc, n - rc);
                }
            }
            if (rc == ERROR_NONE) {
                rc = loader.onDataEnd();
            }
            if (rc == ERROR_NONE) {
                return getRoots(loader);
            }
        } catch (SecurityException e) {
            loader.onError(ERROR_UNKNOWN);
            throw new SecurityException(e.getMessage());
        } catch (Exception e) {
            loader.onError(ERROR_UNKNOWN);
            throw asIOException(e);
        } finally {
            chain.removeElement(name);
            close(stream);
        }
        Object3D image = loadPngResource(name);
        if (image == null) {
            image = loadImageResource(name);
        }
        return new Object3D[] {image};
    }

    private static void close(InputStream stream) {
        if (stream != null) {
            try {
                stream.close();
            } catch (IOException e) {
                // Nothing more is read from it.
            }
        }
    }

    /** The running suite's resource, else a connection of that name. */
    private static InputStream openResource(String name) throws IOException {
        InputStream stream = Loader.class.getResourceAsStream(name);
        return stream != null ? stream : openStream(name);
    }

    private static InputStream openStream(String name) throws IOException {
        return Connector.openInputStream(name);
    }

    private static void resolveXrefs(Loader loader, String base, Vector chain) throws IOException {
        byte[] bytes = null;
        while (true) {
            int n = loader.getXREFName(null);
            if (n == -1) {
                return;
            }
            if (bytes == null || bytes.length != n) {
                bytes = new byte[n];
            }
            loader.getXREFName(bytes);
            String uri = new String(bytes, "UTF-8");
            if (isRelativeUri(uri)) {
                if (base == null) {
                    throw new IOException("XREF resource [" + uri + "] has relative URI.");
                }
                uri = resolveUri(base, uri);
            }
            Object3D[] roots = loadResource(uri, loader.getbContainsExtensions(), chain);
            if (roots == null) {
                throw new IOException("XREF resource [" + uri + "] contained no roots.");
            }
            loader.resolveXREF(roots[0]);
        }
    }

    static boolean isRelativeUri(String s) {
        if (s.length() == 0 || s.startsWith("//")) {
            return true;
        }
        if (s.startsWith("/")) {
            return false;
        }
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c == '/' || c == '?' || c == '#') {
                return true;
            }
            if (c == ':') {
                return false;
            }
        }
        return true;
    }

    static String resolveUri(String base, String s) {
        int slash = base.lastIndexOf('/');
        return slash < 0 ? "/" + s : base.substring(0, slash + 1) + s;
    }

    private static Object3D[] getRoots(Loader loader) {
        int n = loader.getRootCount();
        if (n == 0) {
            return null;
        }
        Object3D[] roots = new Object3D[n];
        for (int i = n - 1; i >= 0; i--) {
            roots[i] = (Object3D) Engine.getPeer(loader.getRoot(i));
        }
        return roots;
    }

    private static boolean isPngData(byte[] data, int offset, int length) {
        if (pngIdentifier.length > length) {
            return false;
        }
        for (int i = 0; i < pngIdentifier.length; i++) {
            if (data[offset + i] != pngIdentifier[i]) {
                return false;
            }
        }
        return true;
    }

    private static Image2D loadPngResource(String name) throws IOException {
        InputStream stream = openResource(name);
        try {
            byte[] buffer = new byte[BLOCK_SIZE];
            int n = 0;
            while (n < pngIdentifier.length) {
                int r = stream.read(buffer, n, pngIdentifier.length - n);
                if (r == -1) {
                    break;
                }
                n += r;
            }
            if (n > 0 && !isPngData(buffer, 0, n)) {
                return null;
            }
            byte[] all = new byte[n];
            System.arraycopy(buffer, 0, all, 0, n);
            while (true) {
                int r = stream.read(buffer, 0, BLOCK_SIZE);
                if (r == -1) {
                    break;
                }
                byte[] grown = new byte[all.length + r];
                System.arraycopy(all, 0, grown, 0, all.length);
                System.arraycopy(buffer, 0, grown, all.length, r);
                all = grown;
            }
            return new Image2D(all, 0, all.length);
        } finally {
            close(stream);
        }
    }

    private static Image2D loadPngData(byte[] data, int offset, int length) {
        if (!isPngData(data, offset, length)) {
            return null;
        }
        return new Image2D(data, offset, length);
    }

    private static Image2D loadImageResource(String name) throws IOException {
        Image image;
        try {
            image = Image.createImage(name);
        } catch (IOException e) {
            InputStream stream = Connector.openInputStream(name);
            try {
                image = Image.createImage(stream);
            } finally {
                close(stream);
            }
        }
        return toImage2D(image);
    }

    private static Image2D loadImageData(byte[] data, int offset, int length) {
        return toImage2D(Image.createImage(data, offset, length));
    }

    private static Image2D toImage2D(Image image) {
        return new Image2D(getLoaderImageFormat(image), image);
    }

    public native void finalize();

    native int getRootCount();

    native int getXREFName(byte[] name);

    native boolean getbContainsExtensions();

    native int onData(byte[] data, int offset, int length);

    native int onDataEnd();

    native int onDataStart(boolean admitVariant);

    native void onError(int code);

    native void resolveXREF(Object3D object);

    private static native int create();

    private native int getRoot(int index);

    private static native int getLoaderImageFormat(Image image);
}
