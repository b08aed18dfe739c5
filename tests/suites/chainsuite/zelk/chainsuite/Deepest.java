/*
 * What the deepest class of a 32-class chain does in its static initialiser: it writes a
 * record store, a native that holds references while it runs.
 */
package zelk.chainsuite;

import javax.microedition.rms.RecordStore;

final class Deepest {
    private Deepest() {
    }

    /** Adds a record to the store of the place; 1 when it was written, else 0. */
    static int store(String place) {
        try {
            RecordStore rs = RecordStore.openRecordStore("chain" + place, true);
            byte[] data = ("deepest of " + place).getBytes();
            int id = rs.addRecord(data, 0, data.length);
            byte[] back = rs.getRecord(id);
            rs.closeRecordStore();
            return id > 0 && new String(back).equals("deepest of " + place) ? 1 : 0;
        } catch (Exception e) {
            System.out.println("chain: store " + place + ": " + e);
            return 0;
        }
    }
}
