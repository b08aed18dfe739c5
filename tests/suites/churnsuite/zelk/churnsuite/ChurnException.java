/*
 * The exception the churn throws: it carries the number of its round, so that the catch can
 * tell that the one it caught is the one its round threw.
 */
package zelk.churnsuite;

final class ChurnException extends Exception {
    /** The round that made it. */
    final int seq;

    /** An exception of round seq. */
    ChurnException(int seq) {
        this.seq = seq;
    }
}
