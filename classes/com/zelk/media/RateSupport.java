/* A player implementation whose rate can be asked and set. */
package com.zelk.media;

public interface RateSupport {
    int setRate(int rate);

    int getRate();

    int getMaxRate();

    int getMinRate();
}
