/*
 * One of eight classes whose method writes a static of its own class in a loop: between them
 * their code lies all over the suite's code, wherever its statics land.
 */
package zelk.pagesuite;

final class Loop5 {
    /** Written by run. */
    static int count;

    /** Static operations only. */
    private Loop5() {
    }

    /** n writes of this class's static; its value after them. */
    static int run(int n) {
        for (int i = 0; i < n; i++) {
            count++;
        }
        return count;
    }
}
