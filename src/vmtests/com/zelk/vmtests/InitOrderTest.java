/*
 * Static initialisation in an image: every class's initialiser runs once, at start, before the
 * start class, with superclasses and the classes an initialiser reads before their users, so
 * that each initialiser sees the statics it reads already set.
 */
package com.zelk.vmtests;

public final class InitOrderTest implements VmTest {
    /** The order in which initialisers ran. */
    static StringBuffer log = new StringBuffer();

    /** Runs the initialisation order checks. */
    public void run(Check c) {
        c.equal("parent,child,user,", log.toString(),
            "superclass before subclass, read classes before their reader");
        c.equal(2, InitParent.value, "parent's static");
        c.equal(3, InitChild.value, "child's static derived from the parent's");
        c.equal(17, InitChild.CONSTANT, "a constant field");
        new InitChild();
        c.equal("parent,child,user,", log.toString(), "no initialiser runs again on use");
        c.equal(5, InitUser.sum, "an initialiser sees the statics it reads set");
        c.equal(1, InitParent.count, "parent initialised exactly once");
    }
}

/** The superclass: logs, then sets its value. */
class InitParent {
    static int count;
    static int value;

    static {
        InitOrderTest.log.append("parent,");
        count++;
        value = 2;
    }
}

/** The subclass: logs after its parent and derives its value from it. */
class InitChild extends InitParent {
    static final int CONSTANT = 17;
    static int value;

    static {
        InitOrderTest.log.append("child,");
        value = InitParent.value + 1;
    }
}

/** Reads the others' statics in its own initialiser. */
class InitUser {
    static int sum;

    static {
        sum = InitParent.value + InitChild.value;
        InitOrderTest.log.append("user,");
    }
}
