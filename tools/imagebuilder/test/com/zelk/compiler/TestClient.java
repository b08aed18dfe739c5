/*
 * A stand-in for the code generator while the encoder emits frames: fixed runtime entry
 * addresses, stack maps computed from the homes of the reference locals it is given, and a
 * record of every map, exception-table literal and area switch.
 */
package com.zelk.compiler;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

class TestClient implements AssemblerClient {
    /** Runtime entries 16 MB below the image code, within branch reach. */
    static final Map<String, Integer> ENTRIES = new HashMap<>();

    static {
        ENTRIES.put("checkStackLimit", 0x3F000100);
        ENTRIES.put("checkStackLimitFor", 0x3F000200);
        ENTRIES.put("monitorEnter", 0x3F000300);
        ENTRIES.put("monitorExit", 0x3F000400);
        ENTRIES.put("initializeClass", 0x3F000500);
        ENTRIES.put("throwIncompatibleClassChange", 0x3F000600);
        ENTRIES.put("throwNoClassDef", 0x3F000700);
        ENTRIES.put("checkTimeSlice", 0x3F000800);
        ENTRIES.put("timeSliceFlag", 0x55800010);
        ENTRIES.put("currentThreadWord", 0x55800014);
    }

    /** One recorded map. */
    record Map1(int returnAddress, int[] words) {
    }

    final Object classConstant = new Object();
    final List<Map1> maps = new ArrayList<>();
    final List<int[]> switches = new ArrayList<>();
    byte[] localIsReference = new byte[64];
    int[] entryKind = new int[64];
    int[] entryValue = new int[64];
    int[] entryState = new int[64];
    int exceptionLiteralSite;
    int exceptionLiteralMarker;
    int estimate = 256;

    @Override
    public int entryAddress(String name) {
        Integer a = ENTRIES.get(name);
        if (a == null) {
            throw new AssertionError("unknown entry " + name);
        }
        return a;
    }

    @Override
    public void recordStackMap(int returnAddress, int depth) {
        int[] words = new int[ArmFrame.mapWordCount() + 2];
        int n = ArmFrame.computeMap(localIsReference, entryKind, entryValue, entryState,
                depth, words);
        int[] copy = new int[n];
        System.arraycopy(words, 0, copy, 0, n);
        maps.add(new Map1(returnAddress, copy));
        ArmFrame.recordMap(returnAddress, words, n);
    }

    @Override
    public Object classConstant() {
        return classConstant;
    }

    @Override
    public void exceptionTableLiteral(int site, int marker) {
        exceptionLiteralSite = site;
        exceptionLiteralMarker = marker;
    }

    @Override
    public int remainingCodeEstimate() {
        return estimate;
    }

    @Override
    public void codeAreaSwitched(int pieceStart, int pieceEnd, int newStart) {
        switches.add(new int[] {pieceStart, pieceEnd, newStart});
    }
}
