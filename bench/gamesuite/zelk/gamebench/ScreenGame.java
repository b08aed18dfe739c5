/* A GameCanvas game that fills the whole screen each frame and flushes it, 25 frames a second. */
package zelk.gamebench;

public class ScreenGame extends BoxGame {
    public ScreenGame() {
        super(40, true, true);
    }
}
