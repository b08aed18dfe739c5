/*
 * Which objects a code image file may refer to by address: only those of the library image,
 * whose addresses are the same in every run of the build. Objects of the heap and the classes
 * the runtime makes while it runs (array classes of a suite's or a library class, kept
 * outside the heap) lie elsewhere in the next process, so the image must name them.
 */
package com.zelk.vmtests;

import com.zelk.loader.ImageModelAccess;

public final class ImageResidentTest implements VmTest {
    /** Runs the checks. */
    public void run(Check c) throws Exception {
        Object[][] cases = {
            {String.class, Boolean.TRUE, "a library class"},
            {int[].class, Boolean.TRUE, "the library's int array class"},
            {"image resident literal", Boolean.TRUE, "a String literal of the library"},
            {new StringBuffer("made").toString(), Boolean.FALSE, "a String made at run time"},
            {new Object(), Boolean.FALSE, "a heap object"},
            {Class.forName("[Lcom.zelk.vmtests.Made;"), Boolean.FALSE, "an array class made at run time"},
            {Class.forName("[[[Lcom.zelk.vmtests.ImageResidentTest;"), Boolean.FALSE,
                "a nested array class made at run time"},
        };
        for (int i = 0; i < cases.length; i++) {
            boolean want = ((Boolean) cases[i][1]).booleanValue();
            c.that(ImageModelAccess.byAddress(cases[i][0]) == want, (String) cases[i][2]
                    + (want ? " is referred to by address" : " is named, not referred to by address"));
        }
    }
}
