/*
 * The branches of the method being translated that still wait for their label, kept while a
 * code image writer streams its blocks out. A label's branches form a chain threaded through
 * their offset fields, each site naming the previous one (see ArmAssembler.emitBranch). When
 * the writer's oldest blocks leave while the method is still being written, the sites in them
 * are handed to the writer as branches to a symbol, one symbol per label, whose value is set
 * when the label is bound. A kept site whose chain went on into the leaving blocks then ends
 * the chain instead, its offset field holding the symbol (a positive field: a real link always
 * leads back to an older, lower site, so its distance is negative). A label whose latest site
 * left is found here by that site.
 *
 * Sites are recorded as their branches are emitted and forgotten lazily: a site the label was
 * bound to carries a fixup in the writer, which is how a bound one is told from an open one.
 */
package com.zelk.compiler;

final class OpenBranches {
    /** Largest symbol serial an offset field can carry. */
    static final int MAX_SERIAL = 0x7FFFFF;

    /** The writer whose blocks leave, or null when code stays where it is written. */
    private static StreamImageBuilder image;
    /** Sites of the method's label branches, ascending; bound ones are dropped lazily. */
    private static int[] sites = new int[64];
    private static int count;
    /** Sites handed to the writer (ascending) and the symbol each went to. */
    private static int[] handedSites = new int[16];
    private static int[] handedSerials = new int[16];
    private static int handedCount;
    /** End of the blocks that left while the method was written (0: none left). */
    private static int handedLimit;

    private OpenBranches() {
    }

    /** Starts a run with writer: only a stream image builder ever lets blocks leave. */
    static void start(CodeWriter writer) {
        image = writer instanceof StreamImageBuilder ? (StreamImageBuilder) writer : null;
        count = 0;
        handedCount = 0;
        handedLimit = 0;
    }

    /**
     * Forgets the method's branches at its start or end. A symbol that no bound label gave a
     * value belongs to code that was given up (a failed translation, a leaf attempt): it gets
     * the address of its first site, so the dead branch refers inside the image.
     */
    static void clear() {
        for (int i = 0; i < handedCount; i++) {
            if (image.symbolValue(handedSerials[i]) == 0) {
                image.setSymbolValue(handedSerials[i], handedSites[i]);
            }
        }
        count = 0;
        handedCount = 0;
        handedLimit = 0;
    }

    /** Records the site of a branch just emitted into a label's chain. */
    static void add(int site) {
        if (image == null) {
            return;
        }
        if (count == sites.length) {
            dropBound(0);
            if (count > sites.length / 2) {
                sites = BlockStackMap.grow(sites);
            }
        }
        sites[count++] = site;
    }

    /** Drops the sites from index from on that were bound since they were recorded. */
    private static void dropBound(int from) {
        int kept = from;
        for (int i = from; i < count; i++) {
            if (!image.isFixupSite(sites[i])) {
                sites[kept++] = sites[i];
            }
        }
        count = kept;
    }

    /** The symbol a site of the method was handed over to, or 0 when it is still in memory. */
    static int handedSerial(int site) {
        if (handedCount == 0 || site - handedLimit >= 0) {
            return 0;
        }
        int i = find(handedSites, handedCount, site);
        if (i < 0) {
            throw new Error("branch site " + Integer.toHexString(site) + " left with its block");
        }
        return handedSerials[i];
    }

    /** The offset field of a site that ends its chain at a symbol. */
    static int endField(int serial) {
        if (serial <= 0 || serial > MAX_SERIAL) {
            throw new CodeSpaceError("symbol " + serial + " beyond a branch's offset field");
        }
        return serial;
    }

    /**
     * The blocks below limit leave: every open site there becomes a branch to its label's
     * symbol (sites of one chain share one), and a kept site whose chain led there ends it.
     */
    static void handOver(int limit) {
        if (image == null) {
            return;
        }
        int n = 0;
        while (n < count && sites[n] - limit < 0) {
            n++;
        }
        int[] serials = new int[n];
        for (int i = 0; i < n; i++) {
            int s = sites[i];
            if (image.isFixupSite(s)) {
                continue;
            }
            int word = image.readInt(s);
            int field = word << 8 >> 8;
            int serial = field > 0 ? field : field == 0 ? 0 : serialOf(s + 4 * field, i, serials);
            serial = image.writeSymbolBranch(s, word & 0xFF000000, serial);
            serials[i] = serial;
            addHanded(s, serial);
        }
        for (int i = n; i < count; i++) {
            int s = sites[i];
            if (image.isFixupSite(s)) {
                continue;
            }
            int word = image.readInt(s);
            int field = word << 8 >> 8;
            if (field < 0 && s + 4 * field - limit < 0) {
                int serial = serialOf(s + 4 * field, n, serials);
                image.writeInt(s, (word & 0xFF000000) | endField(serial));
            }
        }
        System.arraycopy(sites, n, sites, 0, count - n);
        count -= n;
        dropBound(0);
        handedLimit = limit;
    }

    /** The serial given to the site previous, an open site among the first n. */
    private static int serialOf(int previous, int n, int[] serials) {
        int j = find(sites, n, previous);
        if (j < 0 || serials[j] == 0) {
            throw new Error("branch chain leads to no open site: " + Integer.toHexString(previous));
        }
        return serials[j];
    }

    /** Appends a handed site with its serial. */
    private static void addHanded(int site, int serial) {
        if (handedCount == handedSites.length) {
            handedSites = BlockStackMap.grow(handedSites);
            handedSerials = BlockStackMap.grow(handedSerials);
        }
        handedSites[handedCount] = site;
        handedSerials[handedCount] = serial;
        handedCount++;
    }

    /** Index of value in the ascending a[0..n), or -1. */
    private static int find(int[] a, int n, int value) {
        int lo = 0;
        int hi = n - 1;
        while (lo <= hi) {
            int mid = (lo + hi) >>> 1;
            int d = a[mid] - value;
            if (d == 0) {
                return mid;
            }
            if (d < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return -1;
    }
}
