/*
 * The base of the scene classes: the engine handle, the user object and whether the object is
 * an instance of an application subclass (the Java-only state the peer table keeps alive).
 */
package javax.microedition.m3g;

import com.zelk.system.Finalizable;

public abstract class Object3D implements Finalizable {
    int vidizeDizovo;
    Object uo;
    boolean ii;

    static {
        Engine.touchEngine();
        Engine.cacheFID(Object3D.class, Engine.OBJECT3D_FID);
    }

    Object3D(int handle) {
        vidizeDizovo = handle;
        uo = null;
        ii = false;
    }

    /** The constructor steps after Object3D(int): register, then mark application subclasses. */
    final void registered(Class apiClass) {
        Engine.registerPeer(vidizeDizovo, this);
        ii = getClass() != apiClass;
    }

    /** Declared here so that every concrete class's native finalize fills one slot. */
    public abstract void finalize();

    public Object getUserObject() {
        return uo;
    }

    public void setUserObject(Object userObject) {
        uo = userObject;
        if (userObject != null) {
            Engine.addToXOT(this);
        }
    }

    public AnimationTrack getAnimationTrack(int index) {
        return (AnimationTrack) Engine.getPeer(getAnimationTrackImpl(index));
    }

    public void addAnimationTrack(AnimationTrack track) {
        addAnimationTrackImpl(track);
        Engine.addToXOT(track);
    }

    public Object3D find(int userID) {
        return (Object3D) Engine.getPeer(findImpl(userID));
    }

    public int getReferences(Object3D[] references) {
        int n = getReferencesImpl(null);
        if (references == null) {
            return n;
        }
        if (references.length < n) {
            throw new IllegalArgumentException();
        }
        int[] handles = new int[references.length];
        int m = getReferencesImpl(handles);
        if (m < n) {
            n = m;
        }
        for (int i = 0; i < n; i++) {
            references[i] = (Object3D) Engine.getPeer(handles[i]);
        }
        return n;
    }

    public final Object3D duplicate() {
        Object3D copy = (Object3D) Engine.getPeer(duplicateImpl());
        copyUserObjects(copy, this);
        return copy;
    }

    /** Gives a copy (and its children or skeleton, by index) the source's user objects. */
    static void copyUserObjects(Object3D copy, Object3D source) {
        copy.setUserObject(source.uo);
        if (source instanceof Group) {
            Group s = (Group) source;
            Group c = (Group) copy;
            try {
                int n = s.getChildCount();
                for (int i = 0; i < n; i++) {
                    copyUserObjects(c.getChild(i), s.getChild(i));
                }
            } catch (IndexOutOfBoundsException e) {
                // The copy has fewer children: the ones it has got their user objects.
            }
        } else if (source instanceof SkinnedMesh) {
            copyUserObjects(((SkinnedMesh) copy).getSkeleton(), ((SkinnedMesh) source).getSkeleton());
        }
    }

    public final native int animate(int time);

    public native int getAnimationTrackCount();

    public native void removeAnimationTrack(AnimationTrack track);

    public native int getUserID();

    public native void setUserID(int userID);

    native int getUserParameterID(int index);

    native int getUserParameterValue(int index, byte[] value);

    native void removeUserParameters();

    private native int getAnimationTrackImpl(int index);

    private native int findImpl(int userID);

    private native int duplicateImpl();

    private native void addAnimationTrackImpl(AnimationTrack track);

    private native int getReferencesImpl(int[] handles);
}
