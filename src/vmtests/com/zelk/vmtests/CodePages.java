/*
 * Whether pages of code hold nothing but code, over a running runtime: the suite's code
 * loaded from its image file, then run and collected, then compiled in memory (taking the
 * image's released blocks again) and collected once more. At each step the native probe walks
 * the heap against the pages of every owned code block and checks the class image.
 */
package com.zelk.vmtests;

import com.zelk.io.JarLookup;
import com.zelk.loader.CodeBlockArray;
import com.zelk.loader.CompilerFailure;
import com.zelk.loader.SuiteCompiler;

final class CodePages {
    /** Static operations only. */
    private CodePages() {
    }

    /** The first fault over the code areas (pairs of start and bytes), the heap and the image, or null. */
    static native String fault(int[] ranges);

    /** The probe over every code block owned now: "ok" with the block count, or the fault. */
    static String check() {
        int[] ranges = CodeBlockArray.ownedCodeRanges();
        String f = fault(ranges);
        return f == null ? ranges.length / 2 + " blocks ok" : f;
    }

    /**
     * The steps over the suite of jarPath with its image file: one line naming each step and
     * what the probe found there.
     */
    static String walk(String jarPath, String image, String probeClass) throws Exception, CompilerFailure {
        StringBuffer out = new StringBuffer();
        SuiteCompiler.loadImageFile(JarLookup.openJarFile(jarPath), image);
        out.append("image ").append(check());
        ((Runnable) Class.forName(probeClass).newInstance()).run();
        System.gc();
        out.append(", collected ").append(check());
        int before = CodeBlockArray.usedBlocks();
        SuiteCompiler.compileInMemory(JarLookup.openJarFile(jarPath), null, 0);
        out.append(", in memory ").append(check());
        System.gc();
        out.append(", collected ").append(check());
        out.append(before > 0 && CodeBlockArray.usedBlocks() > 0 ? "" : ", no blocks");
        return out.toString();
    }
}
