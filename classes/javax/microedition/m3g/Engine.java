/*
 * The peer table of the 3D API: maps engine handles back to their Java peers (weakly, so an
 * object the application dropped can be collected and comes back as a new wrapper), and keeps
 * strongly, in XOT, the peers whose Java-only state (a user object, an application subclass)
 * must survive while the engine may hand them back. The finalizer native trims XOT in place.
 */
package javax.microedition.m3g;

import java.lang.ref.WeakReference;
import java.util.Hashtable;

final class Engine {
    static final int OBJECT3D_FID = 0;
    static final int GRAPHICS3D_FID = 1;
    static final int LOADER_FID = 2;
    static final int RAYINTERSECTION_FID = 3;
    static final int TRANSFORM_FID = 4;

    static final int ANIMATIONCONTROLLER = 0;
    static final int ANIMATIONTRACK = 1;
    static final int APPEARANCE = 2;
    static final int BACKGROUND = 3;
    static final int CAMERA = 4;
    static final int COMPOSITINGMODE = 5;
    static final int FOG = 6;
    static final int GRAPHICS3D = 7;
    static final int GROUP = 8;
    static final int IMAGE2D = 9;
    static final int KEYFRAMESEQUENCE = 10;
    static final int LIGHT = 11;
    static final int LOADER = 12;
    static final int MATERIAL = 13;
    static final int MESH = 14;
    static final int MORPHINGMESH = 15;
    static final int PLASMAIMAGE = 16;
    static final int POLYGONMODE = 17;
    static final int RAYINTERSECTION = 18;
    static final int SKINNEDMESH = 19;
    static final int SPRITE3D = 20;
    static final int STAGESET = 21;
    static final int TEXTURE2D = 22;
    static final int TRANSFORM = 23;
    static final int TRIANGLESTRIPARRAY = 24;
    static final int VERTEXARRAY = 25;
    static final int VERTEXBUFFER = 26;
    static final int WORLD = 27;
    static final int UNKNOWN = 28;

    static Hashtable peerTable = new Hashtable(16);
    private static PeerKey lookup = new PeerKey(0);
    /** Raised by the finalizer native whenever a peer dies; the next register or lookup purges. */
    static boolean cleanPeerTable = false;
    static Object3D[] XOT = new Object3D[0];
    static int XOTlength = 0;
    /** Not null only while XOT grows: the finalizer then leaves XOT alone. */
    private static Object3D[] tmpXOT = null;

    private Engine() {
    }

    static native void touchEngine();

    static native void cacheFID(Class c, int slot);

    static native void releaseHandle(int handle);

    static native int getPeerClass(int handle);

    static native int getVersionField0();

    static native int getVersionField1();

    static native int getVersionField2();

    static native int getVersionField3();

    static native int getVersionField4();

    /** The Java peer of a handle that carries one engine reference (null for 0). */
    static Object getPeer(int handle) {
        if (handle == 0) {
            return null;
        }
        Object3D made = null;
        try {
            Object live = lookupPeer(handle);
            if (live != null) {
                releaseHandle(handle);
                return live;
            }
            Object peer = makeWrapper(handle, getPeerClass(handle));
            if (peer instanceof Object3D) {
                made = (Object3D) peer;
                collectUserParameters(made);
            }
            registerPeer(handle, peer);
            return peer;
        } catch (RuntimeException e) {
            if (made != null) {
                made.vidizeDizovo = 0;
            }
            releaseHandle(handle);
            throw e;
        } catch (Error e) {
            if (made != null) {
                made.vidizeDizovo = 0;
            }
            releaseHandle(handle);
            throw e;
        }
    }

    /** A wrapper of the API class for a peer-class constant; only the handle is set. */
    private static Object makeWrapper(int h, int peerClass) {
        switch (peerClass) {
            case ANIMATIONCONTROLLER: return new AnimationController(h, false);
            case ANIMATIONTRACK: return new AnimationTrack(h, false);
            case APPEARANCE: return new Appearance(h, false);
            case BACKGROUND: return new Background(h, false);
            case CAMERA: return new Camera(h, false);
            case COMPOSITINGMODE: return new CompositingMode(h, false);
            case FOG: return new Fog(h, false);
            case GRAPHICS3D: return new Graphics3D(h);
            case GROUP: return new Group(h, false);
            case IMAGE2D:
            case PLASMAIMAGE:
            case STAGESET: return new Image2D(h, false);
            case KEYFRAMESEQUENCE: return new KeyframeSequence(h, false);
            case LIGHT: return new Light(h, false);
            case LOADER: return new Loader(h);
            case MATERIAL: return new Material(h, false);
            case MESH: return new Mesh(h, false);
            case MORPHINGMESH: return new MorphingMesh(h, false);
            case POLYGONMODE: return new PolygonMode(h, false);
            case RAYINTERSECTION: return new RayIntersection(h);
            case SKINNEDMESH: return new SkinnedMesh(h, false);
            case SPRITE3D: return new Sprite3D(h, false);
            case TEXTURE2D: return new Texture2D(h, false);
            case TRANSFORM: return new Transform(h);
            case TRIANGLESTRIPARRAY: return new TriangleStripArray(h, false);
            case VERTEXARRAY: return new VertexArray(h, false);
            case VERTEXBUFFER: return new VertexBuffer(h, false);
            case WORLD: return new World(h, false);
            default: throw new IllegalArgumentException();
        }
    }

    /** Moves the engine-side user parameters of a new wrapper into a Hashtable user object. */
    private static void collectUserParameters(Object3D o) {
        Hashtable table = null;
        for (int i = 0;; i++) {
            int length = o.getUserParameterValue(i, null);
            if (length == -1) {
                break;
            }
            if (table == null) {
                table = new Hashtable();
            }
            byte[] value = new byte[length];
            o.getUserParameterValue(i, value);
            table.put(new Integer(o.getUserParameterID(i)), value);
        }
        if (table != null) {
            o.removeUserParameters();
            o.setUserObject(table);
        }
    }

    /** Drops the dead entries once the finalizer said some peer died (caller holds the lock). */
    private static void purge() {
        if (!cleanPeerTable) {
            return;
        }
        java.util.Enumeration keys = peerTable.keys();
        while (keys.hasMoreElements()) {
            Object key = keys.nextElement();
            WeakReference ref = (WeakReference) peerTable.get(key);
            if (ref == null || ref.get() == null) {
                peerTable.remove(key);
            }
        }
        cleanPeerTable = false;
    }

    static void registerPeer(int handle, Object peer) {
        synchronized (peerTable) {
            purge();
            peerTable.put(new PeerKey(handle), new WeakReference(peer));
        }
    }

    static Object lookupPeer(int handle) {
        synchronized (peerTable) {
            purge();
            lookup.handle = handle;
            WeakReference ref = (WeakReference) peerTable.get(lookup);
            return ref == null ? null : ref.get();
        }
    }

    static int[] getHandles(Object[] objects) {
        if (objects == null) {
            return null;
        }
        synchronized (objects) {
            int[] handles = new int[objects.length];
            for (int i = 0; i < objects.length; i++) {
                Object o = objects[i];
                if (o == null) {
                    handles[i] = 0;
                } else if (o instanceof Object3D) {
                    handles[i] = ((Object3D) o).vidizeDizovo;
                } else {
                    throw new IllegalArgumentException(o.toString() + "is not instanceof Object3D");
                }
            }
            return handles;
        }
    }

    static void addToXOT(Object3D o) {
        if (o == null || (!o.ii && o.uo == null)) {
            return;
        }
        Object3D[] current = XOT;
        synchronized (current) {
            for (int i = 0; i < XOTlength; i++) {
                if (XOT[i] == o) {
                    return;
                }
            }
            if (XOTlength == XOT.length) {
                Object3D[] old = XOT;
                // The larger array is allocated first: a collection during the allocation may
                // run finalizers that trim the old array, which stays XOT until the copy.
                Object3D[] grown = new Object3D[old.length == 0 ? 2 : old.length * 2];
                tmpXOT = grown;
                System.arraycopy(old, 0, grown, 0, old.length);
                XOT = grown;
                tmpXOT = null;
            }
            XOT[XOTlength] = o;
            XOTlength++;
        }
    }

    static void addAllToXOT(Object3D[] objects) {
        if (objects == null) {
            return;
        }
        for (int i = 0; i < objects.length; i++) {
            addToXOT(objects[i]);
        }
    }
}
