/*
 * The game of ScreenGame without its flush: the game's own drawing, which the benchmark takes
 * away from ScreenGame's frames to find what the flush costs.
 */
package zelk.gamebench;

public class ScreenDraw extends BoxGame {
    public ScreenDraw() {
        super(40, true, false);
    }
}
