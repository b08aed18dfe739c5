/*
 * Classes by name: Class.forName finds library and suite classes and arrays' element classes
 * by their names, refuses unknown names with ClassNotFoundException, and newInstance runs the
 * public no-argument constructor or refuses interfaces, abstract classes and private
 * constructors.
 */
package com.zelk.vmtests;

public final class ReflectionTest implements VmTest {
    /** Runs the reflection checks. */
    public void run(Check c) throws Exception {
        Class sb = Class.forName("java.lang.StringBuffer");
        c.that(sb == StringBuffer.class && sb == new StringBuffer().getClass(), "forName of a library class");
        c.equal("java.lang.StringBuffer", sb.getName(), "getName");
        Object made = sb.newInstance();
        c.that(made instanceof StringBuffer && ((StringBuffer) made).length() == 0, "newInstance of a library class");
        Class mine = Class.forName("com.zelk.vmtests.Made");
        Made m = (Made) mine.newInstance();
        c.equal(11, m.value, "newInstance runs the constructor");
        c.that(mine.isInstance(m) && !mine.isInstance("x"), "isInstance");
        c.that(Object.class.isAssignableFrom(mine) && !mine.isAssignableFrom(Object.class), "isAssignableFrom");
        c.that(VmTest.class.isAssignableFrom(ReflectionTest.class), "isAssignableFrom an interface");
        c.that(notFound("com.zelk.vmtests.Absent"), "ClassNotFoundException for an unknown class");
        c.that(notFound("java/lang/String"), "ClassNotFoundException for a slashed name");
        c.that(refused("com.zelk.vmtests.VmTest"), "newInstance of an interface refused");
        c.that(refused("com.zelk.vmtests.Hidden"), "newInstance with a private constructor refused");
        c.that(refused("java.lang.ref.Reference"), "newInstance of an abstract class refused");
        c.equal("[I", new int[1].getClass().getName(), "array class name");
        c.that(notFound(""), "ClassNotFoundException for the empty name");
        Class ints = Class.forName("[I");
        c.that(ints == new int[0].getClass() && ints.isArray(), "forName of an int array's name");
        Class strings = Class.forName("[Ljava.lang.String;");
        c.that(strings.isInstance(new String[1]) && !strings.isInstance(new Object[1]), "forName of a String array's name");
        Class grid = Class.forName("[[J");
        c.that(grid.isInstance(new long[2][2]), "forName of a two-dimensional long array's name");
        c.that(badDescriptor("[Q"), "an unknown element letter raises a class format error");
        c.equal("interface com.zelk.vmtests.VmTest", VmTest.class.toString(), "toString of an interface");
        c.equal("class java.lang.String", String.class.toString(), "toString of a class");
        c.that(VmTest.class.isInterface() && !String.class.isInterface(), "isInterface");
        c.equal("ok", deepConstructor(500), "a constructor run by newInstance grows its thread's stack");
        c.equal("ok", deepHere(500), "the start method's thread grows its stack");
    }

    /** Makes a Deep that recurses depth calls, on this thread (the start method's): "ok", or what went wrong. */
    private static String deepHere(int depth) {
        try {
            Deep.wanted = depth;
            int reached = new Deep().reached;
            return reached == depth ? "ok" : "reached " + reached;
        } catch (Throwable e) {
            return e.toString();
        }
    }

    /**
     * Makes a Deep that recurses depth calls in its constructor, on a new thread whose stack
     * must grow for it: "ok", or what went wrong.
     */
    private static String deepConstructor(final int depth) throws InterruptedException {
        final String[] outcome = {"not run"};
        Thread t = new Thread() {
            public void run() {
                try {
                    Deep.wanted = depth;
                    Deep d = (Deep) Class.forName("com.zelk.vmtests.Deep").newInstance();
                    outcome[0] = d.reached == depth ? "ok" : "reached " + d.reached;
                } catch (Throwable e) {
                    outcome[0] = e.toString();
                }
            }
        };
        t.start();
        t.join();
        return outcome[0];
    }

    /** Whether forName of name raises the Error of a malformed array descriptor. */
    private static boolean badDescriptor(String name) {
        try {
            Class.forName(name);
            return false;
        } catch (ClassNotFoundException e) {
            return false;
        } catch (Error e) {
            String m = e.getMessage();
            return m != null && m.startsWith("class format error in ");
        }
    }

    /** Whether forName refuses name with ClassNotFoundException. */
    private static boolean notFound(String name) {
        try {
            Class.forName(name);
            return false;
        } catch (ClassNotFoundException e) {
            return true;
        }
    }

    /** Whether newInstance of the named class is refused with the documented exceptions. */
    private static boolean refused(String name) {
        try {
            Class.forName(name).newInstance();
            return false;
        } catch (InstantiationException e) {
            return true;
        } catch (IllegalAccessException e) {
            return true;
        } catch (ClassNotFoundException e) {
            return false;
        }
    }
}

/** Has only a private constructor. */
final class Hidden {
    /** Not to be made by newInstance. */
    private Hidden() {
    }
}
