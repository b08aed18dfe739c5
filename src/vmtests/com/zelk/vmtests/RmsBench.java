/*
 * Record store benchmark (a start class of the test image, run by bench/rms.cmake): over
 * 1,000 records of 32 bytes, the rates of adds, reads, sets (same size, then grown so that
 * they move) and deletes of every other record, and the time of the compacting close, with
 * every change journalled as always. Prints one line per phase and "bench done".
 */
package com.zelk.vmtests;

import javax.microedition.rms.RecordStore;

import com.zelk.ams.RunningSuite;
import com.zelk.io.NativeFile;

public final class RmsBench {
    private static final int RECORDS = 1000;

    /** No instances. */
    private RmsBench() {
    }

    /** Prints a phase's time and rate. */
    private static void report(String phase, int count, long ms) {
        long rate = ms > 0 ? count * 1000L / ms : count * 1000L;
        System.out.println(phase + ": " + count + " in " + ms + " ms, " + rate + " per second");
    }

    public static void main(String[] args) throws Exception {
        String dir = "/rmsbench/";
        if (NativeFile.getType("/rmsbench") == -1) {
            NativeFile.mkdir("/rmsbench");
        }
        RunningSuite.setCurrentSuitePath(dir + "s1_");
        try {
            RecordStore.deleteRecordStore("bench");
        } catch (Exception e) {
            // A fresh data root has none.
        }
        RecordStore s = RecordStore.openRecordStore("bench", true);
        byte[] data = new byte[32];
        byte[] grown = new byte[100];
        int[] ids = new int[RECORDS];
        long t = System.currentTimeMillis();
        for (int i = 0; i < RECORDS; i++) {
            data[0] = (byte) i;
            ids[i] = s.addRecord(data, 0, data.length);
        }
        report("add", RECORDS, System.currentTimeMillis() - t);
        t = System.currentTimeMillis();
        int sum = 0;
        for (int i = 0; i < RECORDS; i++) {
            sum += s.getRecord(ids[i])[0];
        }
        report("read", RECORDS, System.currentTimeMillis() - t);
        t = System.currentTimeMillis();
        for (int i = 0; i < RECORDS; i++) {
            s.setRecord(ids[i], data, 0, data.length);
        }
        report("set (same size)", RECORDS, System.currentTimeMillis() - t);
        t = System.currentTimeMillis();
        for (int i = 0; i < RECORDS; i += 10) {
            s.setRecord(ids[i], grown, 0, grown.length);
        }
        report("set (grown, moved)", RECORDS / 10, System.currentTimeMillis() - t);
        t = System.currentTimeMillis();
        for (int i = 1; i < RECORDS; i += 2) {
            s.deleteRecord(ids[i]);
        }
        report("delete", RECORDS / 2, System.currentTimeMillis() - t);
        int size = s.getSize();
        t = System.currentTimeMillis();
        s.closeRecordStore();
        System.out.println("compacting close of " + size + " bytes: " + (System.currentTimeMillis() - t) + " ms");
        System.out.println("bench done " + (sum & 0));
    }
}
