/*
 * An install download that a server stopped feeding: no answer came within the download
 * bound, or the answer stopped for that long, or the name server gave no address for the
 * server's host within it. The reason stays the one the download's table
 * gives for the step that stopped (the server's for no answer, a lost connection for a body
 * that stopped); the words say what happened and after how long.
 */
package com.zelk.ams;

import com.zelk.system.LocalizedStrings;

final class DownloadStalledException extends InvalidJadException {
    /** The bound that passed, in seconds. */
    final int seconds;
    /** Whether the answer had begun (its body stopped) rather than never come. */
    final boolean answered;
    /** The host whose name lookup outlived the bound, or null when a server stalled. */
    final String host;

    /** A stall under reason after seconds; answered when the body had begun. */
    DownloadStalledException(int reason, int seconds, boolean answered) {
        this(reason, seconds, answered, null);
    }

    /** A stall under reason after seconds; host when the name server never gave its address. */
    DownloadStalledException(int reason, int seconds, boolean answered, String host) {
        super(reason);
        this.seconds = seconds;
        this.answered = answered;
        this.host = host;
    }

    /** The same stall under another reason (a lost connection becomes a loss of service). */
    DownloadStalledException withReason(int newReason) {
        return new DownloadStalledException(newReason, seconds, answered, host);
    }

    /** What the command line prints: the stall in words with its bound. */
    public String englishMessage() {
        if (host != null) {
            return "no address for " + host + " came from the name server within " + seconds + " s";
        }
        return answered ? "the server stopped sending: nothing came for " + seconds + " s"
                : "the server stopped sending: no answer within " + seconds + " s";
    }

    /** What the screens show: the localized stall, the reason when withReason, the hint. */
    public String userMessage(String arg1, String arg2, boolean withReason) {
        StringBuffer b = new StringBuffer(host != null
            ? LocalizedStrings.amsText(654, new String[] {host, String.valueOf(seconds)})
            : LocalizedStrings.amsText(answered ? 653 : 652, new String[] {String.valueOf(seconds)}));
        if (withReason) {
            b.append(" - ").append(reason);
        }
        return b.append('\n').append(LocalizedStrings.amsText(InvalidJadException.HINT_A_TEXT)).toString();
    }
}
