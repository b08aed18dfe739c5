/*
 * The rotation state: request texts and the indexes they give, the state's bounds and the
 * message that refuses an index outside them, with the state left as it was.
 */
package com.zelk.vmtests;

import com.zelk.midp.lcdui.ScreenRotation;

public final class RotationTest implements VmTest {
    public void run(Check c) {
        Object[][] requests = {
            {"ScreenRotate:0", new Integer(0)}, {"ScreenRotate:90", new Integer(1)},
            {"ScreenRotate: 180 ", new Integer(2)}, {"ScreenRotate:\t270", new Integer(3)},
            {"ScreenRotate:45", new Integer(-1)}, {"screenrotate:90", new Integer(-1)},
            {"ScreenRotate:", new Integer(-1)}, {"ScreenRotate:090", new Integer(-1)},
            {"ScreenRotate:90:90", new Integer(-1)}, {"Rotate:90", new Integer(-1)},
            {null, new Integer(-1)},
        };
        for (int i = 0; i < requests.length; i++) {
            c.equal(requests[i][1], new Integer(ScreenRotation.parseRequest((String) requests[i][0])),
                "request " + requests[i][0]);
        }
        int before = ScreenRotation.getState();
        int[] bad = {-1, 4, 90};
        for (int i = 0; i < bad.length; i++) {
            try {
                ScreenRotation.setState(bad[i]);
                c.that(false, "state " + bad[i] + " refused");
            } catch (RuntimeException e) {
                c.equal("Illegal rotation state!!", e.getMessage(), "state " + bad[i] + " refused");
            }
            c.equal(before, ScreenRotation.getState(), "a refused state leaves the state");
        }
        c.that(before >= 0 && before <= 3, "the initial state is an index (" + before + ")");
    }
}
