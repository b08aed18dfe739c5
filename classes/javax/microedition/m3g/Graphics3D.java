/*
 * The one rendering context: bound to an LCDUI Graphics (the screen or a mutable Image) or to
 * an Image2D, it clears and renders primitives, nodes and worlds into the target.
 */
package javax.microedition.m3g;

import java.util.Hashtable;
import javax.microedition.lcdui.Graphics;

import com.zelk.system.Finalizable;

public class Graphics3D implements Finalizable {
    public static final int ANTIALIAS = 2;
    public static final int DITHER = 4;
    public static final int TRUE_COLOR = 8;
    public static final int OVERWRITE = 16;

    private static final int SUPPORTANTIALIASING = 0;
    private static final int MAXLIGHTS = 6;
    private static final int MAXVIEWPORTWIDTH = 12;
    private static final int MAXVIEWPORTHEIGHT = 13;

    private static final String[] BOOLEAN_KEYS = {
        "supportAntialiasing", "supportTrueColor", "supportDithering", "supportMipmapping",
        "supportPerspectiveCorrection", "supportLocalCameraLighting"
    };
    private static final String[] INT_KEYS = {
        "maxLights", "maxViewportDimension", "maxTextureDimension", "maxSpriteCropDimension",
        "numTextureUnits", "maxTransformsPerVertex"
    };

    int vidizeDizovo;
    private Object boundTarget;
    private boolean isGraphics;
    private boolean preload;
    private int clipX;
    private int clipY;
    private int clipWidth;
    private int clipHeight;
    private int viewportX;
    private int viewportY;
    private int viewportWidth;
    private int viewportHeight;

    private static Graphics3D instance;
    private static int maxViewportWidth;
    private static int maxViewportHeight;

    static {
        Engine.touchEngine();
        Engine.cacheFID(Graphics3D.class, Engine.GRAPHICS3D_FID);
        instance = null;
        maxViewportWidth = getProperty(MAXVIEWPORTWIDTH);
        maxViewportHeight = getProperty(MAXVIEWPORTHEIGHT);
    }

    /** The wrapper of the engine's context: unbound. */
    Graphics3D(int handle) {
        vidizeDizovo = handle;
        boundTarget = null;
        isGraphics = true;
        preload = true;
    }

    public static Graphics3D getInstance() {
        if (instance == null) {
            instance = (Graphics3D) Engine.getPeer(getInstanceImpl());
        }
        return instance;
    }

    public Object getTarget() {
        return boundTarget;
    }

    public synchronized void bindTarget(Object target, boolean depthBuffer, int hints) {
        bind(target, hints, true);
        setTargetOptions(depthBuffer, hints);
    }

    public synchronized void bindTarget(Object target) {
        bind(target, 0, false);
    }

    /** The binding steps shared by both bindTarget forms. */
    private void bind(Object target, int hints, boolean checkHints) {
        if (boundTarget != null) {
            throw new IllegalStateException();
        }
        if (target == null) {
            throw new NullPointerException();
        }
        if (checkHints && (hints & ~0x1E) != 0) {
            throw new IllegalArgumentException();
        }
        if (target instanceof Graphics) {
            isGraphics = true;
            preload = (hints & OVERWRITE) == 0;
            bindGraphics((Graphics) target);
        } else if (target instanceof Image2D) {
            isGraphics = false;
            bindImage((Image2D) target);
            boundTarget = target;
        } else {
            throw new IllegalArgumentException();
        }
    }

    private void bindGraphics(Graphics g) {
        int x = g.getTranslateX() + g.getClipX();
        int y = g.getTranslateY() + g.getClipY();
        int w = g.getClipWidth();
        int h = g.getClipHeight();
        if (w > maxViewportWidth || h > maxViewportHeight) {
            throw new IllegalArgumentException();
        }
        clipX = x;
        clipY = y;
        clipWidth = w;
        clipHeight = h;
        boundTarget = g;
        boolean bound = false;
        try {
            bindGraphicsTarget(g, x, y, w, h);
            bound = true;
        } finally {
            // A target the engine refused is not bound: later binds must not see it.
            if (!bound) {
                boundTarget = null;
            }
        }
    }

    public synchronized void releaseTarget() {
        if (boundTarget == null) {
            return;
        }
        if (isGraphics) {
            releaseGraphicsTarget((Graphics) boundTarget);
        } else {
            bindImage(null);
        }
        boundTarget = null;
    }

    public synchronized void setViewport(int x, int y, int width, int height) {
        if (width <= 0 || width > maxViewportWidth || height <= 0 || height > maxViewportHeight) {
            throw new IllegalArgumentException();
        }
        viewportX = x;
        viewportY = y;
        viewportWidth = width;
        viewportHeight = height;
        if (boundTarget == null) {
            return;
        }
        if (isGraphics) {
            Graphics g = (Graphics) boundTarget;
            setViewportImpl(x + g.getTranslateX(), y + g.getTranslateY(), width, height);
        } else {
            setViewportImpl(x, y, width, height);
        }
    }

    public int getViewportX() {
        return viewportX;
    }

    public int getViewportY() {
        return viewportY;
    }

    public int getViewportWidth() {
        return viewportWidth;
    }

    public int getViewportHeight() {
        return viewportHeight;
    }

    public synchronized void clear(Background background) {
        if (boundTarget == null) {
            throw new IllegalStateException();
        }
        clearImpl(background);
    }

    public void render(VertexBuffer vertices, IndexBuffer triangles, Appearance appearance,
                       Transform transform) {
        render(vertices, triangles, appearance, transform, -1);
    }

    public synchronized void render(VertexBuffer vertices, IndexBuffer triangles,
                                    Appearance appearance, Transform transform, int scope) {
        if (boundTarget == null) {
            throw new IllegalStateException();
        }
        renderPrimitive(vertices, triangles, appearance, transform, scope);
    }

    public synchronized void render(Node node, Transform transform) {
        if (boundTarget == null) {
            throw new IllegalStateException();
        }
        renderNode(node, transform);
    }

    public synchronized void render(World world) {
        if (boundTarget == null) {
            throw new IllegalStateException();
        }
        if (world == null) {
            throw new NullPointerException();
        }
        renderWorld(world);
    }

    public Camera getCamera(Transform transform) {
        return (Camera) Engine.getPeer(getCameraImpl(transform));
    }

    public void setCamera(Camera camera, Transform transform) {
        setCameraImpl(camera, transform);
        Engine.addToXOT(camera);
    }

    public Light getLight(int index, Transform transform) {
        return (Light) Engine.getPeer(getLightImpl(index, transform));
    }

    public void setLight(int index, Light light, Transform transform) {
        setLightImpl(index, light, transform);
        Engine.addToXOT(light);
    }

    public int addLight(Light light, Transform transform) {
        int index = addLightImpl(light, transform);
        Engine.addToXOT(light);
        return index;
    }

    public static synchronized Hashtable getProperties() {
        Hashtable table = new Hashtable(16);
        for (int i = SUPPORTANTIALIASING; i < MAXLIGHTS; i++) {
            table.put(new String(BOOLEAN_KEYS[i]), new Boolean(getProperty(i) == 1));
        }
        for (int i = MAXLIGHTS; i < MAXVIEWPORTWIDTH; i++) {
            table.put(new String(INT_KEYS[i - MAXLIGHTS]), new Integer(getProperty(i)));
        }
        table.put("maxViewportWidth", new Integer(maxViewportWidth));
        table.put("maxViewportHeight", new Integer(maxViewportHeight));
        StringBuffer version = new StringBuffer(16);
        version.append(Engine.getVersionField0()).append('.').append(Engine.getVersionField1())
                .append('.').append(Engine.getVersionField2()).append('.')
                .append(Engine.getVersionField3()).append(':').append(Engine.getVersionField4());
        table.put("C3A458D3-2015-41f5-8338-66A2D3014335", version.toString());
        try {
            Object debug = Class.forName("javax.microedition.m3g.DebugUtils").newInstance();
            table.put("com.vaduridava.m3gx.DebugUtils", debug);
        } catch (Exception e) {
            // No debugging extension in this library.
        }
        return table;
    }

    public native void finalize();

    public native float getDepthRangeFar();

    public native float getDepthRangeNear();

    public native int getHints();

    public native int getLightCount();

    public native boolean isDepthBufferEnabled();

    public native void resetLights();

    public native void setDepthRange(float near, float far);

    private static native int getInstanceImpl();

    private native void renderPrimitive(VertexBuffer vertices, IndexBuffer triangles,
                                        Appearance appearance, Transform transform, int scope);

    private native void renderNode(Node node, Transform transform);

    private native void renderWorld(World world);

    private native int addLightImpl(Light light, Transform transform);

    private native void setLightImpl(int index, Light light, Transform transform);

    private native int getLightImpl(int index, Transform transform);

    private native int getCameraImpl(Transform transform);

    private native void setCameraImpl(Camera camera, Transform transform);

    private native void setViewportImpl(int x, int y, int width, int height);

    private native void clearImpl(Background background);

    private native void bindImage(Image2D image);

    private native void setTargetOptions(boolean depthBuffer, int hints);

    private native void bindGraphicsTarget(Graphics g, int x, int y, int width, int height);

    private native void releaseGraphicsTarget(Graphics g);

    private static native int getProperty(int index);
}
