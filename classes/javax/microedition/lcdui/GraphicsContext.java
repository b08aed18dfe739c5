/*
 * One saved drawing state of a Graphics. Records are linked into a pool that only grows, so
 * that the push and pop around every paint allocate nothing after the first time.
 */
package javax.microedition.lcdui;

final class GraphicsContext {
    int translateX;
    int translateY;
    int clipX1;
    int clipY1;
    int clipX2;
    int clipY2;
    int color;
    int grayColor;
    int gray;
    int pixel;
    int strokeStyle;
    Font font;
    GraphicsContext next;
    GraphicsContext prev;
}
