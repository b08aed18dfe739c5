/*
 * Class numbering order: java.lang.Object first, superclasses, interfaces and the classes a
 * static initialiser reaches before their users, cycles cut, independent classes by name.
 */
package com.zelk.imagebuilder;

import static org.junit.jupiter.api.Assertions.*;

import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

class ClassOrderTest {
    @Test
    void dependenciesComeFirst() throws Exception {
        Map<String, byte[]> classes = Fixtures.compile(Map.of(
            "p.A", "package p; public class A extends Z implements I { static int x = C.y + D.f(); static Object o = new E(); }",
            "p.Z", "package p; public class Z { }",
            "p.I", "package p; public interface I { }",
            "p.C", "package p; public class C { static int y = 3 + (int) System.nanoTime(); }",
            "p.D", "package p; public class D { static int f() { return 1; } }",
            "p.E", "package p; public class E { }",
            "p.Late", "package p; public class Late { }"));
        List<String> order = ClassOrder.order(classes);
        assertEquals(classes.size(), order.size());
        for (String dep : new String[] {"p.Z", "p.I", "p.C", "p.D", "p.E"}) {
            assertTrue(order.indexOf(dep) < order.indexOf("p.A"), dep + " before p.A in " + order);
        }
        assertTrue(order.indexOf("p.A") < order.indexOf("p.Late"), "name order among the independent");
    }

    @Test
    void dependenciesReachedThroughCalledMethodsComeFirst() throws Exception {
        Map<String, byte[]> classes = Fixtures.compile(Map.of(
            "r.A", "package r; public class A { static int a = D.f() + new F().g(); }",
            "r.D", "package r; public class D { static int f() { return E.x; } }",
            "r.E", "package r; public class E { static int x = 5 + (int) System.nanoTime(); }",
            "r.F", "package r; public class F extends H { }",
            "r.H", "package r; public class H { int g() { return G.y; } }",
            "r.G", "package r; public class G { static int y = 7 + (int) System.nanoTime(); }",
            "r.B", "package r; public class B { static int unused() { return Z.z; } }",
            "r.Z", "package r; public class Z { static int z = (int) System.nanoTime(); }"));
        List<String> order = ClassOrder.order(classes);
        for (String dep : new String[] {"r.D", "r.E", "r.F", "r.H", "r.G"}) {
            assertTrue(order.indexOf(dep) < order.indexOf("r.A"), dep + " before r.A in " + order);
        }
        assertTrue(order.indexOf("r.B") < order.indexOf("r.Z"), "a method the initialiser never calls adds nothing");
    }

    @Test
    void initialiserCycleIsCutAndEveryClassPlacedOnce() throws Exception {
        Map<String, byte[]> classes = Fixtures.compile(Map.of(
            "q.A", "package q; public class A { static int a = B.b + 1; }",
            "q.B", "package q; public class B { static int b = A.a + 1; }"));
        List<String> order = ClassOrder.order(classes);
        assertEquals(List.of("q.B", "q.A"), order);
    }

    @Test
    void libraryStartsWithObjectAndPlacesSuperclassesFirst() throws Exception {
        Map<String, byte[]> lib = Main.readClasses(Fixtures.classesJar());
        List<String> order = ClassOrder.order(lib);
        assertEquals(ClassOrder.ROOT, order.get(0));
        Map<String, ClassOrder.Facts> facts = ClassOrder.factsOf(lib);
        for (String n : order) {
            String s = facts.get(n).superName;
            if (s != null && lib.containsKey(s)) {
                assertTrue(order.indexOf(s) < order.indexOf(n), s + " before " + n);
            }
        }
    }
}
