/*
 * Sorts int arrays in ascending order for the native UI bridge: quicksort with the last element
 * as pivot, partitioned by moving a hole, so elements equal to the pivot never move.
 */
package com.zelk.system;

public final class Sorter {
    /** No instances. */
    private Sorter() {
    }

    /** Sorts the whole array. */
    public static void sort(int[] a) {
        quickSort(a, 0, a.length - 1);
    }

    /**
     * Sorts a[lo..hi]. The smaller side of each partition is sorted by recursion and the larger
     * one by the loop, so the recursion stays logarithmically deep even on sorted input.
     */
    public static void quickSort(int[] a, int lo, int hi) {
        while (lo < hi) {
            int p = partition(a, lo, hi);
            if (p - lo < hi - p) {
                quickSort(a, lo, p - 1);
                lo = p + 1;
            } else {
                quickSort(a, p + 1, hi);
                hi = p - 1;
            }
        }
    }

    /**
     * Partitions a[lo..hi] around the pivot a[hi]: the left index looks for an element greater
     * than the pivot, the right index for one smaller, each moved into the hole; returns where
     * the pivot ends.
     */
    private static int partition(int[] a, int lo, int hi) {
        int pivot = a[hi];
        int hole = hi;
        int i = lo - 1;
        int j = hi;
        while (true) {
            i++;
            while (i < hole && a[i] <= pivot) {
                i++;
            }
            if (i >= hole) {
                break;
            }
            a[hole] = a[i];
            hole = i;
            j--;
            while (j > hole && a[j] >= pivot) {
                j--;
            }
            if (j <= hole) {
                break;
            }
            a[hole] = a[j];
            hole = j;
        }
        a[hole] = pivot;
        return hole;
    }
}
