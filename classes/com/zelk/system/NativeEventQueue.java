/*
 * The ring of 32-bit event words between native code and Java: 256 ints in a pinned array,
 * so native producers may store through its data address. It holds at most 255 words; a word
 * posted into a full queue is dropped. The first word into an empty queue signals it. Into
 * the registered queue Java posters push under the same native lock as the producers on other
 * OS threads, so the two never advance the write index at once; only the one reader takes
 * words out. The words' format is the one table shared with the native encoders
 * (EventWordFormat, generated from base/src/bridge/event_words.tbl).
 */
package com.zelk.system;

public class NativeEventQueue extends SignalEvent {
    /** The number of slots of the ring. */
    public static final int SIZE = 256;

    /** The queue registered with the native side, kept reachable while native code writes into it. */
    private static NativeEventQueue registered;

    private final int[] ring;
    private final int ringAddress;
    private int writeIndex;
    private int readIndex;

    /** An empty queue with a pinned ring. */
    public NativeEventQueue() {
        ring = (int[]) VMRuntime.pin(new int[SIZE]);
        ringAddress = VMRuntime.arrayDataAddress(ring);
    }

    /** The address of the ring's first element, for native producers. */
    public int ringAddress() {
        return ringAddress;
    }

    /** Whether no word is waiting. */
    public boolean isEmpty() {
        return readIndex == writeIndex;
    }

    /** The next word, or -1 when the queue is empty. */
    public int next() {
        int r = readIndex;
        if (r == writeIndex) {
            return -1;
        }
        int word = ring[r];
        readIndex = (r + 1) & (SIZE - 1);
        return word;
    }

    /** Returns at once when a word is waiting, else waits until one is posted. */
    public void waitForEvent() {
        if (isEmpty()) {
            waitForSignal(0L);
        }
    }

    /** Posts a word; dropped when the queue is full. Signals the queue when it was empty. */
    public void push(int word) {
        if (VMRuntime.pushIfRegistered(this, word) >= 0) {
            return;
        }
        // Not registered: only Java writes this queue, and registration (Java on the VM
        // thread) cannot happen before this straight-line push is done.
        int w = writeIndex;
        int next = (w + 1) & (SIZE - 1);
        if (next == readIndex) {
            return;
        }
        boolean wasEmpty = w == readIndex;
        ring[w] = word;
        writeIndex = next;
        if (wasEmpty) {
            signal();
        }
    }

    /**
     * Makes this (pinned) queue the one native event words go to; it stays reachable while
     * registered. IllegalArgumentException when it is not pinned.
     */
    public void register() {
        VMRuntime.registerEventQueue(this);
        registered = this;
    }

    /** Forgets the registered queue; native event words are ignored from then on. */
    public static void unregister() {
        VMRuntime.unregisterEventQueue();
        registered = null;
    }

    /** Encodes a key press: (code << 4) + 3. */
    public static int keyPressed(int code) {
        return (code << EventWordFormat.VALUE_SHIFT) + EventWordFormat.TYPE_KEY_PRESSED;
    }

    /** Encodes a key release: (code << 4) + 4. */
    public static int keyReleased(int code) {
        return (code << EventWordFormat.VALUE_SHIFT) + EventWordFormat.TYPE_KEY_RELEASED;
    }

    /** Encodes a pointer press of pointer number at (x, y). */
    public static int pointerPressed(int number, int x, int y) {
        return pointerWord((number << EventWordFormat.VALUE_SHIFT) + EventWordFormat.TYPE_POINTER_PRESSED, x, y);
    }

    /** Encodes a pointer release of pointer number at (x, y). */
    public static int pointerReleased(int number, int x, int y) {
        return pointerWord((number << EventWordFormat.VALUE_SHIFT) + EventWordFormat.TYPE_POINTER_RELEASED, x, y);
    }

    /** Encodes a pointer drag to (x, y). */
    public static int pointerDragged(int x, int y) {
        return pointerWord(EventWordFormat.TYPE_POINTER_DRAGGED, x, y);
    }

    /** A pointer word: x, 13 bits of y, and the low bits (type and pointer number). */
    private static int pointerWord(int low, int x, int y) {
        return (x << EventWordFormat.POINTER_X_SHIFT)
            | ((y & EventWordFormat.POINTER_Y_MASK) << EventWordFormat.POINTER_Y_SHIFT)
            | (low & EventWordFormat.POINTER_LOW_MASK);
    }

    /** Encodes a player event of slot, kind and value. */
    public static int playerEvent(int slot, int kind, int value) {
        return (slot << EventWordFormat.TASK_SLOT_SHIFT)
            | ((kind << EventWordFormat.TASK_KIND_SHIFT) & ((1 << EventWordFormat.TASK_SLOT_SHIFT) - 1))
            | (((value << EventWordFormat.VALUE_SHIFT) + EventWordFormat.TYPE_PLAYER)
                & ((1 << EventWordFormat.TASK_KIND_SHIFT) - 1));
    }

    /** Encodes a further event of type 10..15 with value; -1 (never queued) for other types. */
    public static int furtherEvent(int type, int value) {
        if (type < EventWordFormat.TYPE_FURTHER_FIRST || type > EventWordFormat.TYPE_FURTHER_LAST) {
            return -1;
        }
        return (value << EventWordFormat.VALUE_SHIFT) | type;
    }
}
