/*
 * Class initialisation tested by compiled code itself: static calls, static fields and
 * allocation go on without the runtime once a class is initialised; a class that its own
 * thread is still initialising (initialisers that need each other) is entered as it stands.
 */
package cases;

public class InitCases {
    static class First {
        static int value = Second.value + 1;
        static int[] table = new int[] {3, 4};

        static int get() {
            return value;
        }
    }

    static class Second {
        // Reads First while First's initialiser waits for this one: First.value is still 0.
        static int value = First.get() * 10 + 5;
    }

    static class Counted {
        static int made;
        int id;

        Counted() {
            id = ++made;
        }
    }

    static class Late {
        static int seen = InitCases.calls;
    }

    static int calls;

    /* Both classes of the cycle, read through a static call first. */
    public static int cycle(int a) {
        return First.get() * 100 + Second.value + First.table[a & 1];
    }

    /* Many allocations and static accesses after the first one initialised the class. */
    public static int repeated(int a) {
        int before = Counted.made;
        int ids = 0;
        for (int i = 0; i < (a & 63); i++) {
            ids += new Counted().id - before;
        }
        return ids;
    }

    /* A class initialised at its first use, after other calls changed what it reads. */
    public static int initialisedOnFirstUse(int a) {
        calls++;
        return Late.seen > 0 ? 1 : 0;
    }
}
