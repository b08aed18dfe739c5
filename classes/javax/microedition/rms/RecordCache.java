/*
 * Recently used blocks of one open record store, by record id: 256 slots, the block of id n
 * in slot n & 255.
 */
package javax.microedition.rms;

final class RecordCache {
    /** Slots (a power of two). */
    static final int SIZE = 256;

    private final RecordBlock[] slots = new RecordBlock[SIZE];

    /** The cached block of id, or null. */
    RecordBlock get(int id) {
        RecordBlock b = slots[id & (SIZE - 1)];
        return b != null && b.id == id ? b : null;
    }

    /** Caches a block under its id. */
    void put(RecordBlock b) {
        slots[b.id & (SIZE - 1)] = b;
    }

    /** Forgets the block of id. */
    void remove(int id) {
        int slot = id & (SIZE - 1);
        if (slots[slot] != null && slots[slot].id == id) {
            slots[slot] = null;
        }
    }

    /** Forgets every block. */
    void clear() {
        for (int i = 0; i < SIZE; i++) {
            slots[i] = null;
        }
    }
}
