/* The system time base: the millisecond clock in microseconds. */
package com.zelk.media;

import javax.microedition.media.TimeBase;

public final class SystemTimeBase implements TimeBase {
    public long getTime() {
        return System.currentTimeMillis() * 1000;
    }
}
