/*
 * Sorts lists of selector nodes into the application manager's display order
 * (SelectorNode.compareNames): quicksort with the last element as pivot, partitioned by moving
 * a hole, as the library's int sort does; not stable.
 */
package com.zelk.ams;

import com.zelk.system.ObjectList;

public final class NodeSorter {
    /** No instances. */
    private NodeSorter() {
    }

    /** Sorts a whole list; hint is handed on and ignored. */
    public static void sortNodesByName(ObjectList list, Object hint) {
        quickSort(list, 0, list.size() - 1, hint);
    }

    /**
     * Sorts slots lo..hi (nothing when lo >= hi). The smaller side of each partition is sorted
     * by recursion and the larger one by the loop, so the recursion stays shallow.
     */
    public static void quickSort(ObjectList list, int lo, int hi, Object hint) {
        while (lo < hi) {
            int p = partition(list, lo, hi);
            if (p - lo < hi - p) {
                quickSort(list, lo, p - 1, hint);
                lo = p + 1;
            } else {
                quickSort(list, p + 1, hi, hint);
                hi = p - 1;
            }
        }
    }

    /**
     * Partitions a[lo..hi] around the pivot a[hi]: the left index looks for an element the
     * pivot precedes, the right index for one that precedes the pivot, each moved into the
     * hole; returns where the pivot ends.
     */
    private static int partition(ObjectList a, int lo, int hi) {
        Object pivot = a.elementAt(hi);
        int hole = hi;
        int i = lo - 1;
        int j = hi;
        while (true) {
            i++;
            while (i < hole && SelectorNode.compareNames(a.elementAt(i), pivot) <= 0) {
                i++;
            }
            if (i >= hole) {
                break;
            }
            a.setElementAt(a.elementAt(i), hole);
            hole = i;
            j--;
            while (j > hole && SelectorNode.compareNames(pivot, a.elementAt(j)) <= 0) {
                j--;
            }
            if (j <= hole) {
                break;
            }
            a.setElementAt(a.elementAt(j), hole);
            hole = j;
        }
        a.setElementAt(pivot, hole);
        return hole;
    }
}
