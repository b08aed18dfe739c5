/* The box Canvas at 50 frames a second. */
package zelk.gamebench;

public class BoxCanvas50 extends BoxCanvas {
    public BoxCanvas50() {
        super(20);
    }
}
