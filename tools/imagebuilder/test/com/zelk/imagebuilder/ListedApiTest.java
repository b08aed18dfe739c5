/*
 * What applications see of the library image is the published API of the standards the
 * runtime offers, no more and no less: every class and member of the API list (written from
 * the standards' API documents) is listed in the built image, and the image lists nothing
 * the API list lacks. Members are compared by name, the grain at which the rules hide them.
 */
package com.zelk.imagebuilder;

import static org.junit.jupiter.api.Assertions.*;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.NameTable;
import com.zelk.vm.VM;
import java.io.IOException;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.TreeSet;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class ListedApiTest {
    /** The API list: class name to the names of its members ("<init>" for constructors). */
    static Map<String, TreeSet<String>> api;
    /** The built image's listed classes, and their listed members by name. */
    static Map<String, TreeSet<String>> listed;
    /** Every class of the built image by name, listed or not. */
    static Map<String, ClassDescriptor> image;

    @BeforeAll
    static void build() throws IOException {
        api = readApiList(Files.readAllLines(Fixtures.source("tests/java/library/golden/cldc-api.txt")));
        Main.Build b = Fixtures.buildLibrary();
        assertEquals(List.of(), b.errors);
        listed = new TreeMap<>();
        image = new HashMap<>();
        NameTable methodNames = VM.nameTable(VM.METHOD_NAMES);
        NameTable fieldNames = VM.nameTable(VM.FIELD_NAMES);
        for (ClassDescriptor c : VM.imageClasses()) {
            image.put(c.name, c);
            if ((c.flags & ClassDescriptor.LISTED_API) == 0) {
                continue;
            }
            TreeSet<String> members = new TreeSet<>();
            for (MethodInfo m = c.methods; m != null; m = m.next) {
                if ((m.flags & MethodInfo.LISTED_API) != 0) {
                    members.add(methodNames.getString(m.nameKey));
                }
            }
            for (FieldInfo f = c.fields; f != null; f = f.next) {
                if ((f.flags & FieldInfo.LISTED_API) != 0) {
                    members.add(fieldNames.getString(f.nameKey));
                }
            }
            listed.put(c.name, members);
        }
    }

    /** Class headers ("class|interface NAME ...") and their indented member lines. */
    static Map<String, TreeSet<String>> readApiList(List<String> lines) {
        Map<String, TreeSet<String>> result = new TreeMap<>();
        TreeSet<String> members = null;
        String simple = null;
        for (String line : lines) {
            if (line.startsWith("class ") || line.startsWith("interface ")) {
                String name = line.split(" ")[1];
                simple = name.substring(name.lastIndexOf('.') + 1);
                members = new TreeSet<>();
                result.put(name, members);
            } else if (line.startsWith("  ") && members != null) {
                members.add(memberName(line.trim(), simple));
            }
        }
        return result;
    }

    /** The name of a member line: the word before "(" (a constructor's is "<init>"), or the field's last word. */
    static String memberName(String line, String simpleClassName) {
        int paren = line.indexOf('(');
        String head = paren < 0 ? line : line.substring(0, paren);
        String[] words = head.trim().split("\\s+");
        String name = words[words.length - 1];
        if (paren < 0) {
            return name;
        }
        boolean noReturnType = words.length >= 2 && (words[words.length - 2].equals("public")
            || words[words.length - 2].equals("protected"));
        return name.equals(simpleClassName) && noReturnType ? "<init>" : name;
    }

    @Test
    void theApiListReadsAsItsWriterMeantIt() {
        assertEquals("<init>", memberName("public Boolean(boolean)", "Boolean"));
        assertEquals("TRUE", memberName("public static final Boolean TRUE", "Boolean"));
        assertEquals("wait", memberName("public final void wait(long, int)", "Object"));
        assertEquals("Boolean", memberName("public static Boolean Boolean(int)", "Boolean"), "a method named as its class");
        assertTrue(api.size() > 200, "the list holds the standards' classes: " + api.size());
        assertTrue(api.get("java.lang.ref.WeakReference").contains("<init>"));
    }

    @Test
    void everyClassAndMemberOfThePublishedApiIsListed() {
        List<String> missing = new ArrayList<>();
        for (Map.Entry<String, TreeSet<String>> e : api.entrySet()) {
            String name = e.getKey();
            if (!image.containsKey(name)) {
                missing.add(name + " (not in the image)");
            } else if (!listed.containsKey(name)) {
                missing.add(name + " (hidden)");
            } else {
                for (String m : e.getValue()) {
                    if (!listed.get(name).contains(m) && !inheritedFromHiddenBase(name, m)) {
                        missing.add(name + "#" + m);
                    }
                }
            }
        }
        assertEquals(List.of(), missing, "API classes and members applications cannot see");
    }

    @Test
    void nothingBeyondThePublishedApiIsListed() {
        List<String> extra = new ArrayList<>();
        for (Map.Entry<String, TreeSet<String>> e : listed.entrySet()) {
            TreeSet<String> members = api.get(e.getKey());
            if (members == null) {
                extra.add(e.getKey());
                continue;
            }
            for (String m : e.getValue()) {
                if (!members.contains(m) && !m.equals("<clinit>")) {
                    extra.add(e.getKey() + "#" + m);
                }
            }
        }
        assertEquals(List.of(), extra, "listed classes and members no standard names");
    }

    @Test
    void theWeakReferenceClassesShowExactlyTheirApi() {
        assertEquals(new TreeSet<>(List.of("clear", "get")), listed.get("java.lang.ref.Reference"),
            "the referent, the list link and link() stay the runtime's");
        assertEquals(new TreeSet<>(List.of("<init>")), listed.get("java.lang.ref.WeakReference"));
    }

    /**
     * Whether a member of an API class is declared by an unlisted library superclass it
     * inherits from (java.lang.Class's descriptor base): applications reach it through the
     * listed subclass, which the image cannot flag.
     */
    static boolean inheritedFromHiddenBase(String className, String member) {
        for (ClassDescriptor s = image.get(className).superclass; s != null; s = s.superclass) {
            if ((s.flags & ClassDescriptor.LISTED_API) != 0) {
                return false;
            }
            for (MethodInfo m = s.methods; m != null; m = m.next) {
                if (VM.nameTable(VM.METHOD_NAMES).getString(m.nameKey).equals(member)) {
                    return true;
                }
            }
        }
        return false;
    }
}
