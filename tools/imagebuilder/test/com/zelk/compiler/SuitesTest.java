/*
 * The real MIDlet suites of the shared folder through the front end. Against our class
 * library alone (which has no MIDP classes yet) every class file must parse, and every class
 * that fails must fail the way missing classes make it fail: a prepare warning naming a class
 * found neither in the library nor in the suite, a placeholder never defined ("missing
 * class"), or a verify error; nothing else, and no exception may escape. Against the library
 * plus stand-in API classes with the public CLDC and MIDP class hierarchy, every class of
 * every suite must lay out, verify and get its DispatchTable.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;
import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import org.junit.jupiter.api.Test;

class SuitesTest {
    /** The public API hierarchy the suites use: kind (C class, A abstract, I interface), name, superclass, interfaces. */
    private static final String[] API = {
        "A java.io.InputStream java.lang.Object",
        "A java.io.OutputStream java.lang.Object",
        "I java.io.DataInput",
        "I java.io.DataOutput",
        "C java.io.ByteArrayInputStream java.io.InputStream",
        "C java.io.ByteArrayOutputStream java.io.OutputStream",
        "C java.io.DataInputStream java.io.InputStream java.io.DataInput",
        "C java.io.DataOutputStream java.io.OutputStream java.io.DataOutput",
        "C java.io.PrintStream java.io.OutputStream",
        "C java.lang.Exception java.lang.Throwable",
        "C java.lang.Error java.lang.Throwable",
        "C java.lang.RuntimeException java.lang.Exception",
        "C java.io.IOException java.lang.Exception",
        "C java.lang.ArithmeticException java.lang.RuntimeException",
        "C java.lang.IllegalArgumentException java.lang.RuntimeException",
        "C java.lang.NumberFormatException java.lang.IllegalArgumentException",
        "C java.lang.SecurityException java.lang.RuntimeException",
        "C java.lang.InterruptedException java.lang.Exception",
        "A java.lang.VirtualMachineError java.lang.Error",
        "C java.lang.OutOfMemoryError java.lang.VirtualMachineError",
        "I java.lang.Runnable",
        "C java.lang.Thread java.lang.Object java.lang.Runnable",
        "I java.util.Enumeration",
        "A java.util.Calendar java.lang.Object",
        "I javax.microedition.io.Connection",
        "I javax.microedition.io.InputConnection javax.microedition.io.Connection",
        "I javax.microedition.io.OutputConnection javax.microedition.io.Connection",
        "I javax.microedition.io.StreamConnection javax.microedition.io.InputConnection javax.microedition.io.OutputConnection",
        "I javax.microedition.io.ContentConnection javax.microedition.io.StreamConnection",
        "I javax.microedition.io.HttpConnection javax.microedition.io.ContentConnection",
        "I javax.microedition.io.file.FileConnection javax.microedition.io.StreamConnection",
        "A javax.microedition.lcdui.Displayable java.lang.Object",
        "A javax.microedition.lcdui.Screen javax.microedition.lcdui.Displayable",
        "A javax.microedition.lcdui.Canvas javax.microedition.lcdui.Displayable",
        "C javax.microedition.lcdui.Alert javax.microedition.lcdui.Screen",
        "C javax.microedition.lcdui.Form javax.microedition.lcdui.Screen",
        "C javax.microedition.lcdui.TextBox javax.microedition.lcdui.Screen",
        "I javax.microedition.lcdui.Choice",
        "C javax.microedition.lcdui.List javax.microedition.lcdui.Screen javax.microedition.lcdui.Choice",
        "A javax.microedition.lcdui.Item java.lang.Object",
        "C javax.microedition.lcdui.ChoiceGroup javax.microedition.lcdui.Item javax.microedition.lcdui.Choice",
        "A javax.microedition.lcdui.CustomItem javax.microedition.lcdui.Item",
        "C javax.microedition.lcdui.DateField javax.microedition.lcdui.Item",
        "C javax.microedition.lcdui.Gauge javax.microedition.lcdui.Item",
        "C javax.microedition.lcdui.ImageItem javax.microedition.lcdui.Item",
        "C javax.microedition.lcdui.StringItem javax.microedition.lcdui.Item",
        "C javax.microedition.lcdui.TextField javax.microedition.lcdui.Item",
        "I javax.microedition.lcdui.CommandListener",
        "I javax.microedition.lcdui.ItemCommandListener",
        "I javax.microedition.lcdui.ItemStateListener",
        "A javax.microedition.lcdui.game.GameCanvas javax.microedition.lcdui.Canvas",
        "A javax.microedition.lcdui.game.Layer java.lang.Object",
        "C javax.microedition.lcdui.game.Sprite javax.microedition.lcdui.game.Layer",
        "C javax.microedition.lcdui.game.TiledLayer javax.microedition.lcdui.game.Layer",
        "I javax.microedition.media.Controllable",
        "I javax.microedition.media.Control",
        "I javax.microedition.media.Player javax.microedition.media.Controllable",
        "I javax.microedition.media.control.ToneControl javax.microedition.media.Control",
        "I javax.microedition.media.control.VolumeControl javax.microedition.media.Control",
        "C javax.microedition.media.MediaException java.lang.Exception",
        "A javax.microedition.midlet.MIDlet java.lang.Object",
        "I javax.microedition.pim.PIMItem",
        "I javax.microedition.pim.Contact javax.microedition.pim.PIMItem",
        "I javax.microedition.pim.Event javax.microedition.pim.PIMItem",
        "I javax.microedition.pim.ToDo javax.microedition.pim.PIMItem",
        "I javax.microedition.pim.PIMList",
        "I javax.microedition.pim.ContactList javax.microedition.pim.PIMList",
        "I javax.microedition.pim.EventList javax.microedition.pim.PIMList",
        "I javax.microedition.pim.ToDoList javax.microedition.pim.PIMList",
        "A javax.microedition.pim.PIM java.lang.Object",
        "C javax.microedition.pim.PIMException java.lang.Exception",
        "C javax.microedition.rms.RecordStoreException java.lang.Exception",
        "C javax.microedition.rms.InvalidRecordIDException javax.microedition.rms.RecordStoreException",
        "I javax.microedition.rms.RecordComparator",
        "I javax.microedition.rms.RecordEnumeration",
        "I javax.microedition.rms.RecordFilter",
        "I javax.wireless.messaging.Message",
        "I javax.wireless.messaging.BinaryMessage javax.wireless.messaging.Message",
        "I javax.wireless.messaging.TextMessage javax.wireless.messaging.Message",
        "I javax.wireless.messaging.MultipartMessage javax.wireless.messaging.Message",
        "I javax.wireless.messaging.MessageConnection javax.microedition.io.Connection",
        "I javax.wireless.messaging.MessageListener",
    };

    /** The suite jars. */
    private static List<Path> suites() throws IOException {
        List<Path> out = new ArrayList<>();
        try (DirectoryStream<Path> d = Files.newDirectoryStream(Harness.sharedDir().resolve("suites/wtk"), "*.jar")) {
            for (Path p : d) {
                out.add(p);
            }
        }
        out.sort(null);
        assertFalse(out.isEmpty(), "the shared suites are present");
        return out;
    }

    /** Every class name a set of class files refers to (pool Class entries and descriptor types), dotted. */
    static Set<String> referencedNames(Map<String, byte[]> classes) {
        Harness.freshVm();
        BytecodeCompiler.setSystemPackagesAllowed(true);
        Set<String> names = new TreeSet<>();
        for (Map.Entry<String, byte[]> e : classes.entrySet()) {
            ClassDescriptor c = BytecodeCompiler.defineClass(e.getKey(), e.getValue(), 0, e.getValue().length);
            ConstantPool cp = (ConstantPool) c.constantPool;
            for (int i = 1; cp != null && i < cp.count; i++) {
                if (cp.tags[i] == ConstantPool.CLASS) {
                    names.add(cp.getClassName(i));
                }
            }
        }
        for (int k = 0; k < VM.loadedClassCount(); k++) {
            names.add(VM.loadedClassAt(k).name);
        }
        names.removeIf(n -> n.startsWith("["));
        return names;
    }

    @Test
    void suitesAgainstTheLibraryAloneFailOnlyThroughMissingClasses() throws Exception {
        Set<String> library = Harness.readClasses(Harness.classesJar()).keySet();
        for (Path jar : suites()) {
            Map<String, byte[]> classes = Harness.readClasses(jar);
            Set<String> known = new TreeSet<>(library);
            known.addAll(classes.keySet());
            Set<String> referenced = referencedNames(classes);
            Harness.bootLibrary();
            Map<String, ClassDescriptor> defined = Harness.defineAndLink(classes);
            assertFalse(Harness.output().contains("Dravo Warning: define"), jar + " parses: " + Harness.output());
            for (ClassDescriptor c : defined.values()) {
                assertTrue((c.flags & ClassDescriptor.LOADED) != 0, c.name + " was defined");
                String m = Harness.failure(c);
                if (m == null) {
                    assertTrue((c.flags & ClassDescriptor.FINISHED) != 0, c.name + " finished");
                    continue;
                }
                boolean explained = m.startsWith("verify error ") || m.equals("missing class");
                if (m.startsWith("class not found: ")) {
                    String missing = m.substring("class not found: ".length()).replaceAll(" \\(used in .*", "");
                    explained = !known.contains(missing);
                }
                assertTrue(explained, jar.getFileName() + ": " + c.name + " failed for a reason missing classes do not explain: " + m);
            }
            boolean usesOnlyKnown = known.containsAll(referenced);
            if (usesOnlyKnown) {
                for (ClassDescriptor c : defined.values()) {
                    assertEquals(null, Harness.failure(c), c.name + " refers to known classes only");
                }
            }
        }
    }

    /** Assembles the stand-in API classes that the names need (and their supertypes). */
    static Map<String, byte[]> standIns(Set<String> names, Set<String> present) {
        return standIns(names, present, null);
    }

    /**
     * Stand-in API classes with the hierarchy and, besides, every field and method the classes
     * reach in them (found by walking their bytecode), so that a suite compiles against them
     * as against the real API: methods have bodies that throw, interface methods are abstract.
     */
    static Map<String, byte[]> standInsWithMembers(Map<String, byte[]> classes, Set<String> present) {
        return standIns(referencedNames(classes), present, ApiMembers.of(classes));
    }

    /** The stand-ins, with the members each needs when members is not null. */
    private static Map<String, byte[]> standIns(Set<String> names, Set<String> present, ApiMembers members) {
        Map<String, String[]> table = new HashMap<>();
        for (String row : API) {
            String[] f = row.split(" ");
            table.put(f[1], f);
        }
        Map<String, byte[]> out = new LinkedHashMap<>();
        List<String> todo = new ArrayList<>(names);
        while (!todo.isEmpty()) {
            String n = todo.remove(0);
            if (present.contains(n) || out.containsKey(n)) {
                continue;
            }
            String[] f = table.getOrDefault(n, new String[] {"C", n, "java.lang.Object"});
            int access = 0x0001 | 0x0020;
            if (f[0].equals("A")) {
                access |= 0x0400;
            } else if (f[0].equals("I")) {
                access = 0x0001 | 0x0200 | 0x0400;
            }
            String superName = f[0].equals("I") ? "java.lang.Object" : f[2];
            ClassFileAssembler a = new ClassFileAssembler(n.replace('.', '/'), superName.replace('.', '/'), access);
            todo.add(superName);
            for (int i = f[0].equals("I") ? 2 : 3; i < f.length; i++) {
                a.addInterface(f[i].replace('.', '/'));
                todo.add(f[i]);
            }
            if (members != null) {
                members.addTo(a, n, f[0].equals("I"), present);
            }
            out.put(n, a.bytes());
        }
        return out;
    }

    @Test
    void everySuiteClassLinksAgainstTheApiHierarchy() throws Exception {
        Map<String, byte[]> library = Harness.readClasses(Harness.classesJar());
        int total = 0;
        for (Path jar : suites()) {
            Map<String, byte[]> classes = Harness.readClasses(jar);
            Set<String> present = new TreeSet<>(library.keySet());
            present.addAll(classes.keySet());
            Map<String, byte[]> api = standIns(referencedNames(classes), present);
            Harness.bootWithApi(api);
            Map<String, ClassDescriptor> defined = Harness.defineAndLink(classes);
            assertEquals("", Harness.output(), jar.getFileName() + " compiles without warnings");
            for (ClassDescriptor c : defined.values()) {
                assertTrue(c.classNumber < 0, c.name + " is a class defined on the device");
                assertTrue((c.flags & ClassDescriptor.FINISHED) != 0, c.name + " finished");
                assertTrue(c.isInterface() || c.size >= ClassLayout.HEADER_SIZE, c.name + " has its size");
                total++;
            }
        }
        assertTrue(total >= 70, "all suites' classes were checked: " + total);
    }
}
