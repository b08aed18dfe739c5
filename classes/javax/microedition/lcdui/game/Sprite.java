/*
 * The animated layer: frames cut row by row from an image, a frame sequence, a reference
 * pixel that stays put on the screen when the transform changes, and collision tests by
 * rectangle or by pixel (a pixel is opaque when its alpha byte is not 0). Pixel tests read
 * both sources with Image.getRGB and walk them in the order the transforms put them on the
 * screen, so no transformed copy is ever made; the two pixel arrays are all they allocate, and
 * rectangle tests allocate nothing.
 */
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

public class Sprite extends Layer {
    public static final int TRANS_NONE = 0;
    public static final int TRANS_MIRROR_ROT180 = 1;
    public static final int TRANS_MIRROR = 2;
    public static final int TRANS_ROT180 = 3;
    public static final int TRANS_MIRROR_ROT270 = 4;
    public static final int TRANS_ROT90 = 5;
    public static final int TRANS_ROT270 = 6;
    public static final int TRANS_MIRROR_ROT90 = 7;

    Image image;
    int rawFrameCount;
    int[] frameX;
    int[] frameY;
    int frameWidth;
    int frameHeight;
    int[] frameSequence;
    int sequenceIndex;
    boolean customSequence;
    int refX;
    int refY;
    int collisionX;
    int collisionY;
    int collisionWidth;
    int collisionHeight;
    int transform;
    int tCollisionX;
    int tCollisionY;
    int tCollisionWidth;
    int tCollisionHeight;

    public Sprite(Image image) {
        super(image.getWidth(), image.getHeight());
        cutFrames(image, image.getWidth(), image.getHeight(), false);
        resetCollisionRectangle();
        applyTransform(TRANS_NONE);
    }

    public Sprite(Image image, int frameWidth, int frameHeight) {
        super(frameWidth, frameHeight);
        checkFrames(image, frameWidth, frameHeight);
        cutFrames(image, frameWidth, frameHeight, false);
        resetCollisionRectangle();
        applyTransform(TRANS_NONE);
    }

    public Sprite(Sprite s) {
        super(s == null ? 0 : s.width, s == null ? 0 : s.height);
        if (s == null) {
            throw new NullPointerException();
        }
        image = Image.createImage(s.image);
        rawFrameCount = s.rawFrameCount;
        frameX = copy(s.frameX);
        frameY = copy(s.frameY);
        x = s.x;
        y = s.y;
        refX = s.refX;
        refY = s.refY;
        collisionX = s.collisionX;
        collisionY = s.collisionY;
        collisionWidth = s.collisionWidth;
        collisionHeight = s.collisionHeight;
        frameWidth = s.frameWidth;
        frameHeight = s.frameHeight;
        applyTransform(s.transform);
        setVisible(s.visible);
        setFrameSequence(s.frameSequence);
        setFrame(s.sequenceIndex);
        setRefPixelPosition(s.getRefPixelX(), s.getRefPixelY());
    }

    public void defineReferencePixel(int x, int y) {
        refX = x;
        refY = y;
    }

    public void setRefPixelPosition(int x, int y) {
        this.x = x - getTransformedPtX(refX, refY, transform);
        this.y = y - getTransformedPtY(refX, refY, transform);
    }

    public int getRefPixelX() {
        return x + getTransformedPtX(refX, refY, transform);
    }

    public int getRefPixelY() {
        return y + getTransformedPtY(refX, refY, transform);
    }

    public void setFrame(int sequenceIndex) {
        if (sequenceIndex < 0 || sequenceIndex >= frameSequence.length) {
            throw new IndexOutOfBoundsException();
        }
        this.sequenceIndex = sequenceIndex;
    }

    public final int getFrame() {
        return sequenceIndex;
    }

    public int getRawFrameCount() {
        return rawFrameCount;
    }

    public int getFrameSequenceLength() {
        return frameSequence.length;
    }

    public void nextFrame() {
        sequenceIndex = (sequenceIndex + 1) % frameSequence.length;
    }

    public void prevFrame() {
        sequenceIndex = sequenceIndex == 0 ? frameSequence.length - 1 : sequenceIndex - 1;
    }

    public void setFrameSequence(int[] sequence) {
        if (sequence == null) {
            sequenceIndex = 0;
            customSequence = false;
            frameSequence = identity(rawFrameCount);
            return;
        }
        if (sequence.length < 1) {
            throw new IllegalArgumentException();
        }
        for (int i = 0; i < sequence.length; i++) {
            if (sequence[i] < 0 || sequence[i] >= rawFrameCount) {
                throw new ArrayIndexOutOfBoundsException();
            }
        }
        customSequence = true;
        frameSequence = copy(sequence);
        sequenceIndex = 0;
    }

    public void setImage(Image img, int frameWidth, int frameHeight) {
        checkFrames(img, frameWidth, frameHeight);
        int n = (img.getWidth() / frameWidth) * (img.getHeight() / frameHeight);
        boolean keepIndex = true;
        if (n < rawFrameCount) {
            customSequence = false;
            keepIndex = false;
        }
        if (frameWidth == this.frameWidth && frameHeight == this.frameHeight) {
            cutFrames(img, frameWidth, frameHeight, keepIndex);
            return;
        }
        int refScreenX = getRefPixelX();
        int refScreenY = getRefPixelY();
        setWidthImpl(frameWidth);
        setHeightImpl(frameHeight);
        cutFrames(img, frameWidth, frameHeight, keepIndex);
        resetCollisionRectangle();
        x = refScreenX - getTransformedPtX(refX, refY, transform);
        y = refScreenY - getTransformedPtY(refX, refY, transform);
        transformCollision(transform);
    }

    public void defineCollisionRectangle(int x, int y, int width, int height) {
        if (width < 0 || height < 0) {
            throw new IllegalArgumentException();
        }
        collisionX = x;
        collisionY = y;
        collisionWidth = width;
        collisionHeight = height;
        applyTransform(transform);
    }

    public void setTransform(int transform) {
        applyTransform(transform);
    }

    public final void paint(Graphics g) {
        if (g == null) {
            throw new NullPointerException();
        }
        if (visible) {
            int f = frameSequence[sequenceIndex];
            g.drawRegion(image, frameX[f], frameY[f], frameWidth, frameHeight, transform, x, y,
                Graphics.TOP | Graphics.LEFT);
        }
    }

    public final boolean collidesWith(Sprite s, boolean pixelLevel) {
        if (s == null) {
            throw new NullPointerException();
        }
        if (!s.visible || !visible) {
            return false;
        }
        int l1 = x + tCollisionX;
        int t1 = y + tCollisionY;
        int l2 = s.x + s.tCollisionX;
        int t2 = s.y + s.tCollisionY;
        if (!intersects(l1, t1, l1 + tCollisionWidth, t1 + tCollisionHeight, l2, t2, l2 + s.tCollisionWidth,
                t2 + s.tCollisionHeight)) {
            return false;
        }
        if (!pixelLevel) {
            return true;
        }
        int left = Math.max(clipLeft(), s.clipLeft());
        int top = Math.max(clipTop(), s.clipTop());
        int right = Math.min(clipRight(), s.clipRight());
        int bottom = Math.min(clipBottom(), s.clipBottom());
        if (left >= right || top >= bottom) {
            return false;
        }
        return pixelTest(right - left, bottom - top, image, sourceX(left, top, right, bottom),
            sourceY(left, top, right, bottom), transform, s.image, s.sourceX(left, top, right, bottom), s.sourceY(left, top, right, bottom), s.transform);
    }

    public final boolean collidesWith(TiledLayer t, boolean pixelLevel) {
        if (t == null) {
            throw new NullPointerException();
        }
        if (!t.visible || !visible) {
            return false;
        }
        int tRight = t.x + t.width;
        int tBottom = t.y + t.height;
        int l = x + tCollisionX;
        int tp = y + tCollisionY;
        int r = l + tCollisionWidth;
        int b = tp + tCollisionHeight;
        if (!intersects(l, tp, r, b, t.x, t.y, tRight, tBottom)) {
            return false;
        }
        if (!pixelLevel) {
            int lastRow = lastCell(b, t.y, t.cellHeight, tBottom, t.rows);
            int lastCol = lastCell(r, t.x, t.cellWidth, tRight, t.columns);
            for (int row = firstCell(tp, t.y, t.cellHeight); row <= lastRow; row++) {
                for (int col = firstCell(l, t.x, t.cellWidth); col <= lastCol; col++) {
                    if (t.cells[row][col] != 0) {
                        return true;
                    }
                }
            }
            return false;
        }
        int cl = clipLeft();
        int ct = clipTop();
        int cr = clipRight();
        int cb = clipBottom();
        if (cl >= cr || ct >= cb || !intersects(cl, ct, cr, cb, t.x, t.y, tRight, tBottom)) {
            return false;
        }
        int lastRow = lastCell(cb, t.y, t.cellHeight, tBottom, t.rows);
        int lastCol = lastCell(cr, t.x, t.cellWidth, tRight, t.columns);
        for (int row = firstCell(ct, t.y, t.cellHeight); row <= lastRow; row++) {
            int cellTop = t.y + row * t.cellHeight;
            for (int col = firstCell(cl, t.x, t.cellWidth); col <= lastCol; col++) {
                int tile = t.staticTileOf(t.cells[row][col]);
                if (tile == 0) {
                    continue;
                }
                int cellLeft = t.x + col * t.cellWidth;
                int left = Math.max(cl, cellLeft);
                int top = Math.max(ct, cellTop);
                int right = Math.min(cr, cellLeft + t.cellWidth);
                int bottom = Math.min(cb, cellTop + t.cellHeight);
                if (left >= right || top >= bottom) {
                    continue;
                }
                if (pixelTest(right - left, bottom - top, image, sourceX(left, top, right, bottom),
                        sourceY(left, top, right, bottom), transform, t.image, t.tileX[tile] + left - cellLeft,
                        t.tileY[tile] + top - cellTop, TRANS_NONE)) {
                    return true;
                }
            }
        }
        return false;
    }

    public final boolean collidesWith(Image image, int x, int y, boolean pixelLevel) {
        if (!visible) {
            return false;
        }
        if (image == null) {
            throw new NullPointerException();
        }
        int right = x + image.getWidth();
        int bottom = y + image.getHeight();
        int l = this.x + tCollisionX;
        int t = this.y + tCollisionY;
        if (!intersects(l, t, l + tCollisionWidth, t + tCollisionHeight, x, y, right, bottom)) {
            return false;
        }
        if (!pixelLevel) {
            return true;
        }
        int left = Math.max(clipLeft(), x);
        int top = Math.max(clipTop(), y);
        right = Math.min(clipRight(), right);
        bottom = Math.min(clipBottom(), bottom);
        if (left >= right || top >= bottom) {
            return false;
        }
        return pixelTest(right - left, bottom - top, this.image, sourceX(left, top, right, bottom),
            sourceY(left, top, right, bottom), transform, image, left - x, top - y, TRANS_NONE);
    }

    /** X of frame pixel (x, y) relative to the layer's corner under transform t. */
    int getTransformedPtX(int x, int y, int t) {
        switch (t) {
            case TRANS_NONE:
            case TRANS_MIRROR_ROT180:
                return x;
            case TRANS_MIRROR:
            case TRANS_ROT180:
                return frameWidth - 1 - x;
            case TRANS_MIRROR_ROT270:
            case TRANS_ROT270:
                return y;
            case TRANS_ROT90:
            case TRANS_MIRROR_ROT90:
                return frameHeight - 1 - y;
            default:
                throw new IllegalArgumentException();
        }
    }

    /** Y of frame pixel (x, y) relative to the layer's corner under transform t. */
    int getTransformedPtY(int x, int y, int t) {
        switch (t) {
            case TRANS_NONE:
            case TRANS_MIRROR:
                return y;
            case TRANS_MIRROR_ROT180:
            case TRANS_ROT180:
                return frameHeight - 1 - y;
            case TRANS_MIRROR_ROT270:
            case TRANS_ROT90:
                return x;
            case TRANS_ROT270:
            case TRANS_MIRROR_ROT90:
                return frameWidth - 1 - x;
            default:
                throw new IllegalArgumentException();
        }
    }

    /** Refuses a frame size below 1, a null image, or an image the frames do not tile. */
    private static void checkFrames(Image img, int frameWidth, int frameHeight) {
        if (frameWidth < 1 || frameHeight < 1) {
            throw new IllegalArgumentException();
        }
        if (img == null) {
            throw new NullPointerException();
        }
        if (img.getWidth() % frameWidth != 0 || img.getHeight() % frameHeight != 0) {
            throw new IllegalArgumentException();
        }
    }

    /** Cuts the frames of img row by row; keeps the index when asked, a custom sequence always. */
    private void cutFrames(Image img, int fw, int fh, boolean keepIndex) {
        image = img;
        frameWidth = fw;
        frameHeight = fh;
        int across = img.getWidth() / fw;
        rawFrameCount = across * (img.getHeight() / fh);
        frameX = new int[rawFrameCount];
        frameY = new int[rawFrameCount];
        if (!keepIndex) {
            sequenceIndex = 0;
        }
        if (!customSequence) {
            frameSequence = identity(rawFrameCount);
        }
        for (int f = 0; f < rawFrameCount; f++) {
            frameX[f] = (f % across) * fw;
            frameY[f] = (f / across) * fh;
        }
    }

    /** The collision rectangle becomes the whole layer. */
    private void resetCollisionRectangle() {
        collisionX = 0;
        collisionY = 0;
        collisionWidth = width;
        collisionHeight = height;
    }

    /** Changes the transform keeping the reference pixel where it is on the screen. */
    private void applyTransform(int t) {
        int dx = getTransformedPtX(refX, refY, transform) - getTransformedPtX(refX, refY, t);
        int dy = getTransformedPtY(refX, refY, transform) - getTransformedPtY(refX, refY, t);
        x += dx;
        y += dy;
        transformCollision(t);
        transform = t;
    }

    /** The collision rectangle and the layer size under transform t. */
    private void transformCollision(int t) {
        int fw = frameWidth;
        int fh = frameHeight;
        int cx = collisionX;
        int cy = collisionY;
        int cw = collisionWidth;
        int ch = collisionHeight;
        boolean swap = (t & 4) != 0;
        int tx;
        int ty;
        switch (t) {
            case TRANS_NONE:
                tx = cx;
                ty = cy;
                break;
            case TRANS_MIRROR_ROT180:
                tx = cx;
                ty = fh - (cy + ch);
                break;
            case TRANS_MIRROR:
                tx = fw - (cx + cw);
                ty = cy;
                break;
            case TRANS_ROT180:
                tx = fw - (cx + cw);
                ty = fh - (cy + ch);
                break;
            case TRANS_MIRROR_ROT270:
                tx = cy;
                ty = cx;
                break;
            case TRANS_ROT90:
                tx = fh - (cy + ch);
                ty = cx;
                break;
            case TRANS_ROT270:
                tx = cy;
                ty = fw - (cx + cw);
                break;
            default:
                tx = fh - (cy + ch);
                ty = fw - (cx + cw);
                break;
        }
        tCollisionX = tx;
        tCollisionY = ty;
        tCollisionWidth = swap ? ch : cw;
        tCollisionHeight = swap ? cw : ch;
        width = swap ? fh : fw;
        height = swap ? fw : fh;
    }

    // The collision rectangle on the screen cut to the layer's own bounds, used only by the
    // pixel tests. A rectangle wholly outside the frame cuts to nothing (right <= left), so that
    // no pixel outside the frame is ever read.

    /** Left edge of the clipped collision rectangle. */
    private int clipLeft() {
        return tCollisionX < 0 ? x : x + tCollisionX;
    }

    /** Top edge of the clipped collision rectangle. */
    private int clipTop() {
        return tCollisionY < 0 ? y : y + tCollisionY;
    }

    /** Right edge (exclusive) of the clipped collision rectangle. */
    private int clipRight() {
        return tCollisionX + tCollisionWidth > width ? x + width : x + tCollisionX + tCollisionWidth;
    }

    /** Bottom edge (exclusive) of the clipped collision rectangle. */
    private int clipBottom() {
        return tCollisionY + tCollisionHeight > height ? y + height : y + tCollisionY + tCollisionHeight;
    }

    /** Whether two rectangles (right and bottom exclusive) overlap. */
    private static boolean intersects(int al, int at, int ar, int ab, int bl, int bt, int br, int bb) {
        return bl < ar && bt < ab && br > al && bb > at;
    }

    /** The first cell (column or row) that an edge at or after origin reaches. */
    private static int firstCell(int edge, int origin, int size) {
        return edge > origin ? (edge - origin) / size : 0;
    }

    /** The last cell that an exclusive far edge reaches, among count cells ending at end. */
    private static int lastCell(int edge, int origin, int size, int end, int count) {
        return edge < end ? (edge - 1 - origin) / size : count - 1;
    }

    /** The column in this sprite's image of the corner of the screen area (left, top, right, bottom). */
    private int sourceX(int left, int top, int right, int bottom) {
        int f = frameSequence[sequenceIndex];
        switch (transform) {
            case TRANS_NONE:
            case TRANS_MIRROR_ROT180:
                return frameX[f] + left - x;
            case TRANS_MIRROR:
            case TRANS_ROT180:
                return frameX[f] + (x + width) - right;
            case TRANS_MIRROR_ROT270:
            case TRANS_ROT90:
                return frameX[f] + top - y;
            default:
                return frameX[f] + (y + height) - bottom;
        }
    }

    /** The row of sourceX's corner. */
    private int sourceY(int left, int top, int right, int bottom) {
        int f = frameSequence[sequenceIndex];
        switch (transform) {
            case TRANS_NONE:
            case TRANS_MIRROR:
                return frameY[f] + top - y;
            case TRANS_MIRROR_ROT180:
            case TRANS_ROT180:
                return frameY[f] + (y + height) - bottom;
            case TRANS_MIRROR_ROT270:
            case TRANS_ROT270:
                return frameY[f] + left - x;
            default:
                return frameY[f] + (x + width) - right;
        }
    }

    /** Whether any screen pixel of a w by h area is opaque in both sources. */
    private static boolean pixelTest(int w, int h, Image a, int ax, int ay, int at, Image b, int bx, int by,
            int bt) {
        int[] pa = new int[w * h];
        int[] pb = new int[w * h];
        read(pa, w, h, a, ax, ay, at);
        read(pb, w, h, b, bx, by, bt);
        int colA = columnStep(w, h, at);
        int colB = columnStep(w, h, bt);
        int rowA = startIndex(w, h, at);
        int rowB = startIndex(w, h, bt);
        for (int r = 0; r < h; r++) {
            int ia = rowA;
            int ib = rowB;
            for (int c = 0; c < w; c++) {
                if ((pa[ia] & 0xFF000000) != 0 && (pb[ib] & 0xFF000000) != 0) {
                    return true;
                }
                ia += colA;
                ib += colB;
            }
            rowA += rowStep(w, h, at);
            rowB += rowStep(w, h, bt);
        }
        return false;
    }

    // A source is read as it lies in its image: h wide and w high when the transform exchanges
    // the axes (bit 2), else w wide and h high. Bit 0 walks its rows backwards and bit 1 its
    // columns, so the walk meets the pixels in the order the screen shows them.

    /** Reads the source region of a w by h screen area into p. */
    private static void read(int[] p, int w, int h, Image img, int sx, int sy, int t) {
        if ((t & 4) != 0) {
            img.getRGB(p, 0, h, sx, sy, h, w);
        } else {
            img.getRGB(p, 0, w, sx, sy, w, h);
        }
    }

    /** The index in the read pixels of the screen area's upper-left pixel. */
    private static int startIndex(int w, int h, int t) {
        int scan = (t & 4) != 0 ? h : w;
        return ((t & 1) != 0 ? w * h - scan : 0) + ((t & 2) != 0 ? scan - 1 : 0);
    }

    /** The step in the read pixels from one screen column to the next. */
    private static int columnStep(int w, int h, int t) {
        if ((t & 4) != 0) {
            return (t & 1) != 0 ? -h : h;
        }
        return (t & 2) != 0 ? -1 : 1;
    }

    /** The step in the read pixels from one screen row to the next. */
    private static int rowStep(int w, int h, int t) {
        if ((t & 4) != 0) {
            return (t & 2) != 0 ? -1 : 1;
        }
        return (t & 1) != 0 ? -w : w;
    }

    /** 0, 1, ... n - 1. */
    private static int[] identity(int n) {
        int[] s = new int[n];
        for (int i = 0; i < n; i++) {
            s[i] = i;
        }
        return s;
    }

    /** A copy of an int array. */
    private static int[] copy(int[] a) {
        int[] c = new int[a.length];
        System.arraycopy(a, 0, c, 0, a.length);
        return c;
    }
}
