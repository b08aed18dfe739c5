/*
 * The 3D API over the real kit: argument blocks of the stub natives, the glue core (errors as
 * exceptions, array copies and their limits, a failed copy), a refused value per family of
 * natives, and the peer table (identity, application subclasses and user objects kept while
 * only the engine holds them, XOT trimming, no leaked engine objects).
 */
package com.zelk.vmtests;

import java.util.Hashtable;
import javax.microedition.m3g.*;

public final class M3GTest implements VmTest {
    /** An application subclass with state of its own. */
    static final class TaggedGroup extends Group {
        final int tag;

        TaggedGroup(int tag) {
            this.tag = tag;
        }
    }

    public void run(Check c) throws Throwable {
        stubs(c);
        cameraPick(c);
        errors(c);
        arrays(c);
        families(c);
        peers(c);
        xotTrim(c);
        noLeak(c);
    }

    /** Collects and runs the finalizers a few times. */
    static void collect() {
        for (int i = 0; i < 3; i++) {
            System.gc();
            Thread.yield();
        }
    }

    /** A triangle (0,0)-(1,0)-(0,1) at z = 0 as a mesh. */
    static Mesh triangle() {
        VertexArray positions = new VertexArray(3, 3, 2);
        positions.set(0, 3, new short[] {0, 0, 0, 1, 0, 0, 0, 1, 0});
        VertexBuffer vb = new VertexBuffer();
        vb.setPositions(positions, 1.0f, null);
        return new Mesh(vb, new TriangleStripArray(0, new int[] {3}), new Appearance());
    }

    private void stubs(Check c) {
        int[] w = M3GProbe.wordsOf(1, 0.5f, 3, -2.0f, 5, 6.25f, 7, 1e-3f, c);
        c.equal(9, w.length, "a nine-word block");
        c.equal(1, w[0], "word 0");
        c.equal(0x3F000000, w[1], "0.5 arrives as its bits");
        c.equal(3, w[2], "word 2");
        c.equal(Float.floatToIntBits(-2.0f), w[3], "word 3");
        c.equal(5, w[4], "word 4 (from the caller's stack)");
        c.equal(Float.floatToIntBits(6.25f), w[5], "word 5");
        c.equal(7, w[6], "word 6");
        c.equal(Float.floatToIntBits(1e-3f), w[7], "word 7");
        c.that(w[8] != 0, "word 8 holds the reference");

        Group g = new Group();
        g.setAlphaFactor(0.5f);
        c.equal(0x3F000000, Float.floatToIntBits(g.getAlphaFactor()), "0.5 comes back as its bits");

        // Group.pick reaches its native with nine words: each one moves the answer.
        Group world = new Group();
        Mesh mesh = triangle();
        world.addChild(mesh);
        RayIntersection ri = new RayIntersection();
        c.that(world.pick(-1, 0.25f, 0.25f, 10f, 0f, 0f, -1f, ri), "the ray down the z axis hits");
        c.that(ri.getIntersected() == mesh, "the hit node is the mesh's own peer");
        c.that(Math.abs(ri.getDistance() - 10f) < 1e-4f, "at distance 10 (" + ri.getDistance() + ")");
        c.that(!world.pick(-1, 0.75f, 0.75f, 10f, 0f, 0f, -1f, ri), "outside the triangle: no hit");
        c.that(!world.pick(-1, 0.25f, 0.25f, 10f, 0f, 0f, 1f, ri), "pointing away: no hit");
        c.that(!world.pick(0, 0.25f, 0.25f, 10f, 0f, 0f, -1f, ri), "scope 0 picks nothing");

        // A pending exception reaches the caller with no result.
        Node child = null;
        try {
            child = g.getChild(3);
            c.that(false, "getChild of an empty group throws");
        } catch (IndexOutOfBoundsException e) {
            c.that(child == null, "no result with the exception");
        }
        try {
            new Transform(null);
            c.that(false, "Transform(null) throws");
        } catch (NullPointerException e) {
            c.that(true, "Transform(null): NullPointerException");
        }
    }

    /**
     * Group.pick through a camera reaches its five-word native and meets a scaled Sprite3D: a
     * 90 degree camera (aspect 1, near 1, far 11) sees the unit sprite at z = -5 over device
     * coordinates +-0.1; the viewport point (0.525, 0.475) is device (0.05, 0.05), so the
     * texture coordinates are (0.05 + 0.1) / 0.2 and (0.1 - 0.05) / 0.2, and the distance from
     * the near plane (0) to the far one (1) is (5 - 1) / 10.
     */
    private void cameraPick(Check c) {
        World world = new World();
        Camera camera = new Camera();
        camera.setPerspective(90f, 1f, 1f, 11f);
        world.addChild(camera);
        Image2D image = new Image2D(Image2D.RGB, 2, 2, new byte[12]);
        Sprite3D sprite = new Sprite3D(true, image, new Appearance());
        sprite.setTranslation(0f, 0f, -5f);
        world.addChild(sprite);
        RayIntersection ri = new RayIntersection();
        c.that(world.pick(-1, 0.525f, 0.475f, camera, ri), "the camera ray meets the sprite");
        c.that(ri.getIntersected() == sprite, "the hit node is the sprite's own peer");
        c.that(Math.abs(ri.getDistance() - 0.4f) < 1e-4f, "at distance 0.4 (" + ri.getDistance() + ")");
        c.that(Math.abs(ri.getTextureS(0) - 0.75f) < 1e-4f && Math.abs(ri.getTextureT(0) - 0.25f) < 1e-4f,
            "texture coordinates (0.75, 0.25): (" + ri.getTextureS(0) + ", " + ri.getTextureT(0) + ")");
        c.that(!world.pick(-1, 0.575f, 0.5f, camera, ri), "device x 0.15 is beside it");
        c.that(!world.pick(-1, 0f, 0f, 0f, 0f, 0f, -1f, ri), "an explicit ray never meets a sprite");
    }

    private void errors(Check c) {
        String[] expected = {
            null, "java.lang.RuntimeException", "java.lang.OutOfMemoryError",
            "java.lang.ArithmeticException", "java.lang.RuntimeException",
            "java.lang.ArithmeticException", "java.lang.ArithmeticException",
            "java.lang.ArithmeticException", "java.lang.IndexOutOfBoundsException",
            "java.io.IOException", "java.io.IOException", "java.io.IOException",
            "java.io.IOException", "java.io.IOException", "java.lang.IllegalStateException",
            "java.lang.IllegalArgumentException", "java.lang.NullPointerException", null
        };
        for (int n = 0; n < expected.length; n++) {
            String got = null;
            try {
                c.equal(n, M3GProbe.throwApiError(n), "error " + n + " returns its number");
            } catch (Throwable t) {
                got = t.getClass().getName();
                c.equal("", t.getMessage(), "error " + n + " has an empty message");
            }
            c.equal(expected[n], got, "error " + n);
        }
    }

    private void arrays(Check c) {
        Transform t = new Transform();
        float[] m = new float[20];
        for (int i = 0; i < m.length; i++) {
            m[i] = 99f;
        }
        t.get(m);
        boolean identity = true;
        for (int i = 0; i < 16; i++) {
            identity &= m[i] == (i % 5 == 0 ? 1f : 0f);
        }
        c.that(identity, "get fills the 16 matrix elements");
        c.that(m[16] == 99f && m[19] == 99f, "elements past 16 are not touched");
        try {
            t.get(new float[10]);
            c.that(false, "a 10-element array is refused by the kit");
        } catch (IllegalArgumentException e) {
            c.that(true, "a short matrix array: IllegalArgumentException");
        }

        float[] twos = new float[16];
        for (int i = 0; i < 16; i++) {
            twos[i] = 2f;
        }
        M3GProbe.failAllocation(0);
        try {
            t.set(twos);
            c.that(false, "a failed copy throws");
        } catch (OutOfMemoryError e) {
            c.equal("SWV_GetArrayBytes", e.getMessage(), "the failed copy's message");
        }
        t.get(m);
        c.that(m[0] == 1f && m[1] == 0f, "the kit was not called with the failed copy");
        t.set(twos);
        t.get(m);
        c.that(m[0] == 2f && m[15] == 2f, "the next copy succeeds");

        // Scale and bias: at most 4 copied in and back, bias at most 3.
        VertexBuffer vb = new VertexBuffer();
        VertexArray va = new VertexArray(2, 3, 2);
        vb.setPositions(va, 2f, new float[] {1f, 2f, 3f, 77f, 88f});
        float[] sb = {9f, 9f, 9f, 9f, 55f, 66f};
        c.that(vb.getPositions(sb) == va, "getPositions returns the array's peer");
        c.that(sb[0] == 2f && sb[1] == 1f && sb[3] == 3f, "scale and the 3 bias values come back");
        c.that(sb[4] == 55f && sb[5] == 66f, "elements past 4 stay");
        c.that(vb.getNormals() == null, "no normals: null");

        // Transformable component getters check their array in the glue.
        Group g = new Group();
        g.setOrientation(90f, 0f, 0f, 1f);
        float[] o5 = {0f, 0f, 0f, 0f, 42f};
        g.getOrientation(o5);
        c.that(Math.abs(o5[0] - 90f) < 1e-3f && Math.abs(o5[3] - 1f) < 1e-5f && o5[4] == 42f,
            "getOrientation fills 4 of 5");
        try {
            g.getOrientation(new float[3]);
            c.that(false, "3 elements refused");
        } catch (IllegalArgumentException e) {
            c.that(true, "getOrientation of 3: IllegalArgumentException");
        }
        try {
            g.getTranslation(null);
            c.that(false, "null refused");
        } catch (NullPointerException e) {
            c.that(true, "getTranslation(null): NullPointerException");
        }
    }

    /** Runs r and names the exception class it throws (null for none). */
    private static String thrown(Runnable r) {
        try {
            r.run();
            return null;
        } catch (Throwable t) {
            return t.getClass().getName();
        }
    }

    private void families(Check c) {
        final Light light = new Light();
        final Group group = new Group();
        final KeyframeSequence seq = new KeyframeSequence(2, 3, KeyframeSequence.LINEAR);
        final AnimationTrack track = new AnimationTrack(seq, AnimationTrack.TRANSLATION);
        final VertexBuffer vb = new VertexBuffer();
        final CompositingMode cm = new CompositingMode();
        final Texture2D tex = new Texture2D(new Image2D(Image2D.RGB, 4, 4));
        final Appearance app = new Appearance();
        final Background bg = new Background();
        final World world = new World();
        int lightMode = light.getMode();
        Object[][] cases = {
            // scene graph: checked and unchecked
            {"Light.setMode(0)", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { light.setMode(0); } }},
            {"Light.setSpotAngle(100)", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { light.setSpotAngle(100f); } }},
            {"World.setActiveCamera(null)", "java.lang.NullPointerException", new Runnable() {
                public void run() { world.setActiveCamera(null); } }},
            {"Group.removeAnimationTrack(absent) is unchecked", null, new Runnable() {
                public void run() { group.removeAnimationTrack(track); } }},
            // geometry and animation
            {"KeyframeSequence.setRepeatMode(0)", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { seq.setRepeatMode(0); } }},
            {"VertexArray(0, 3, 2)", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { new VertexArray(0, 3, 2); } }},
            {"VertexBuffer.setColors(2-component array)", "java.lang.IllegalArgumentException",
                new Runnable() {
                public void run() { vb.setColors(new VertexArray(1, 2, 1)); } }},
            {"AnimationTrack.setController(null) is unchecked", null, new Runnable() {
                public void run() { track.setController(null); } }},
            // appearance
            {"CompositingMode.setBlending(0)", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { cm.setBlending(0); } }},
            {"Texture2D.setWrapping(0, 0)", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { tex.setWrapping(0, 0); } }},
            {"Appearance.setLayer(64)", "java.lang.IllegalArgumentException", new Runnable() {
                public void run() { app.setLayer(64); } }},
            {"Appearance.setFog(null) is unchecked", null, new Runnable() {
                public void run() { app.setFog(null); } }},
            {"Background.setColor is unchecked", null, new Runnable() {
                public void run() { bg.setColor(0x12345678); } }},
        };
        for (int i = 0; i < cases.length; i++) {
            c.equal(cases[i][1], thrown((Runnable) cases[i][2]), (String) cases[i][0]);
        }
        c.equal(lightMode, light.getMode(), "a refused mode leaves the light as it was");
        c.equal(0x12345678, bg.getColor(), "Background colour round-trips");
        c.equal(KeyframeSequence.CONSTANT, seq.getRepeatMode(), "a refused repeat mode changes nothing");

        Hashtable p = Graphics3D.getProperties();
        c.equal(15, p.size(), "15 properties");
        c.equal("2.2.0.438:0", p.get("C3A458D3-2015-41f5-8338-66A2D3014335"), "engine version text");
        c.equal(Boolean.FALSE, p.get("supportAntialiasing"), "no antialiasing");
        c.equal(Boolean.TRUE, p.get("supportPerspectiveCorrection"), "perspective correction");
        c.equal(new Integer(256), p.get("maxLights"), "maxLights");
        c.equal(new Integer(1024), p.get("maxViewportWidth"), "maxViewportWidth");
        c.equal(new Integer(2), p.get("numTextureUnits"), "numTextureUnits");
        c.that(!p.containsKey("com.vaduridava.m3gx.DebugUtils"), "no debugging extension");
    }

    private void peers(Check c) {
        Group parent = new Group();
        Group child = new Group();
        parent.addChild(child);
        int before = M3GProbe.refCount(M3GProbe.handle(child));
        Node a = parent.getChild(0);
        Node b = parent.getChild(0);
        c.that(a == child && b == child, "getChild gives the same object twice");
        c.equal(before, M3GProbe.refCount(M3GProbe.handle(child)), "reference count unchanged");
        child = null;
        a = null;
        b = null;

        parent.addChild(new TaggedGroup(7));
        Group withObject = new Group();
        withObject.setUserObject("kept");
        parent.addChild(withObject);
        withObject = null;
        Group plain = new Group();
        plain.setUserID(55);
        parent.addChild(plain);
        int plainHandle = M3GProbe.handle(plain);
        plain = null;
        collect();
        Node n1 = parent.getChild(1);
        c.that(n1 instanceof TaggedGroup && ((TaggedGroup) n1).tag == 7,
            "an application subclass survives while only the engine holds it");
        c.equal("kept", parent.getChild(2).getUserObject(), "a user object survives likewise");
        Node n3 = parent.getChild(3);
        c.that(n3.getClass() == Group.class && n3.getUserObject() == null && !M3GProbe.ii(n3),
            "a plain child comes back as a wrapper of the API class");
        c.equal(55, n3.getUserID(), "the wrapper names the same engine object");
        c.equal(plainHandle, M3GProbe.handle(n3), "under the same handle");

        // duplicate copies user objects by child index.
        Group g = new Group();
        Group c0 = new Group();
        c0.setUserObject("zero");
        g.addChild(c0);
        g.addChild(new Group());
        g.setUserObject("top");
        Group copy = (Group) g.duplicate();
        c.that(copy != g && copy.getClass() == Group.class, "duplicate makes a new peer");
        c.equal("top", copy.getUserObject(), "the copy's user object");
        c.equal("zero", copy.getChild(0).getUserObject(), "child 0's user object");
        c.that(copy.getChild(0) != c0, "the child is copied, not shared");

        // getReferences
        c.equal(4, parent.getReferences(null), "four references");
        Object3D[] refs = new Object3D[6];
        refs[5] = parent;
        c.equal(4, parent.getReferences(refs), "filled with four");
        c.that(refs[2] == parent.getChild(2) && refs[5] == parent, "only the first four written");
        try {
            parent.getReferences(new Object3D[2]);
            c.that(false, "a short array is refused");
        } catch (IllegalArgumentException e) {
            c.that(true, "getReferences with a short array: IllegalArgumentException");
        }
    }

    /** With XOT = [A, B, C] and only A's engine object down to its peer's reference, any
     *  finalizer leaves [C, B, null]. */
    private void xotTrim(Check c) {
        Object3D[] saved = M3GProbe.xot();
        int savedLength = M3GProbe.xotLength();
        Group holder = new Group();
        Group a = new Group();
        Group b = new Group();
        Group cc = new Group();
        holder.addChild(b);
        holder.addChild(cc);
        Object3D[] table = {a, b, cc};
        M3GProbe.setXot(table, 3);
        Group dying = new Group();
        M3GProbe.clearCleanPeerTable();
        M3GProbe.finalizePeer(dying, 0);
        Object3D[] after = M3GProbe.xot();
        c.equal(2, M3GProbe.xotLength(), "XOTlength drops to 2");
        c.that(after[0] == cc && after[1] == b && after[2] == null, "XOT is [C, B, null]");
        c.equal(0, M3GProbe.handle(dying), "the dying peer's handle is cleared");
        c.that(M3GProbe.cleanPeerTable(), "cleanPeerTable is raised");
        // Finalizing again releases nothing more.
        M3GProbe.finalizePeer(dying, 0);
        c.equal(0, M3GProbe.handle(dying), "a second finalization is harmless");

        // Two trailing entries down to one reference leave in one pass.
        holder.removeChild(b);
        holder.removeChild(cc);
        Object3D[] two = {b, cc};
        M3GProbe.setXot(two, 2);
        M3GProbe.finalizePeer(new Group(), 0);
        c.equal(0, M3GProbe.xotLength(), "both entries leave in the same pass");
        M3GProbe.setXot(saved, savedLength);
    }

    /** Builds and drops a scene many times: the engine's objects are freed with their peers, so
     *  the handle slots in use stay few. */
    private void noLeak(Check c) {
        int rounds = System.getProperty("com.zelk.vm.gcStress") != null ? 60 : 1000;
        int highest = 0;
        for (int i = 0; i < rounds; i++) {
            World w = new World();
            Group g = new Group();
            g.setUserObject(new Integer(i));
            w.addChild(g);
            w.addChild(triangle());
            Camera cam = new Camera();
            w.addChild(cam);
            w.setActiveCamera(cam);
            int slot = M3GProbe.handle(w) & 0xFFFFF;
            if (slot > highest) {
                highest = slot;
            }
            if (i % 50 == 49) {
                collect();
            }
        }
        collect();
        int slot = M3GProbe.handle(new Group()) & 0xFFFFF;
        c.that(highest < 2000, "handle slots stay few over " + rounds + " scenes (" + highest + ")");
        c.that(slot < 2000, "a new object after the rounds reuses a freed slot (" + slot + ")");
    }
}
