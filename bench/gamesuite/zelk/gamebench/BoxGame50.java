/* The box GameCanvas game at 50 frames a second. */
package zelk.gamebench;

public class BoxGame50 extends BoxGame {
    public BoxGame50() {
        super(20, false, true);
    }
}
