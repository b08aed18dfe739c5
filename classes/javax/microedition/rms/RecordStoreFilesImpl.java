/*
 * The installer's door to the record store files (see com.zelk.ams.RecordStoreFiles).
 */
package javax.microedition.rms;

import java.io.IOException;

import com.zelk.ams.RecordStoreFiles;

final class RecordStoreFilesImpl extends RecordStoreFiles {
    /** Registers the one instance. */
    static void install() {
        register(new RecordStoreFilesImpl());
    }

    public void deleteAll(String owner) {
        synchronized (RecordStore.class) {
            RecordStoreFile.deleteAll(owner);
        }
    }

    public void reserveSpace(String owner, int n) throws IOException {
        synchronized (RecordStore.class) {
            RecordStoreFile.reserveSpace(owner, n);
        }
    }
}
