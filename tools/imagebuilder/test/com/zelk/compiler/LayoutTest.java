/*
 * Layout and DispatchTables on a small class hierarchy defined on the device: field offsets
 * and statics, virtual slots and overrides (across packages too), the ancestor display, the
 * reference-field list, interface blocks, and the prepare failures of broken hierarchies.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import java.util.Map;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class LayoutTest {
    static final int PUBLIC = 0x0001;
    static final int PRIVATE = 0x0002;
    static final int STATIC = 0x0008;
    static final int FINAL = 0x0010;
    static final int SUPER = 0x0020;
    static final int INTERFACE = 0x0200;
    static final int ABSTRACT = 0x0400;

    @BeforeEach
    void boot() throws Exception {
        Harness.bootLibrary();
    }

    /** A public class with a public no-argument constructor calling its superclass's. */
    static ClassFileAssembler cls(String name, String superName, int access) {
        ClassFileAssembler a = new ClassFileAssembler(name, superName, access | SUPER);
        int init = a.method(superName, "<init>", "()V");
        a.addMethod(PUBLIC, "<init>", "()V", a.code(1, 1, 0x2a, 0xb7, init >> 8, init & 0xff, 0xb1));
        return a;
    }

    /** An interface. */
    static ClassFileAssembler iface(String name, String... supers) {
        ClassFileAssembler a = new ClassFileAssembler(name, "java/lang/Object", PUBLIC | INTERFACE | ABSTRACT);
        for (String s : supers) {
            a.addInterface(s);
        }
        return a;
    }

    /** Adds a method whose body is a plain return of its type. */
    static void method(ClassFileAssembler a, int access, String name, String desc) {
        if ((access & ABSTRACT) != 0) {
            a.addMethod(access, name, desc);
        } else if (desc.endsWith("I")) {
            a.addMethod(access, name, desc, a.code(1, (access & STATIC) != 0 ? 0 : 1, 0x03, 0xac));
        } else {
            a.addMethod(access, name, desc, a.code(0, (access & STATIC) != 0 ? 0 : 1, 0xb1));
        }
    }

    private static MethodInfo find(ClassDescriptor c, String name, String desc) {
        int nameKey = ConstantPool.internKey(VM.METHOD_NAMES, name);
        return MethodInfo.find(c, nameKey, SignatureUtil.encode(desc));
    }

    private static DispatchTableLayout table(ClassDescriptor c) {
        assertNotEquals(0, c.dispatchTable, c.name + " has a DispatchTable");
        return (DispatchTableLayout) VM.objectAt(c.dispatchTable);
    }

    @Test
    void fieldsStaticsSlotsAndTables() {
        ClassFileAssembler ifc = iface("p/Iface");
        method(ifc, PUBLIC | ABSTRACT, "a", "()V");
        method(ifc, PUBLIC | ABSTRACT, "b", "()I");
        ClassFileAssembler ifc2 = iface("p/Iface2", "p/Iface");
        method(ifc2, PUBLIC | ABSTRACT, "c", "()V");
        ClassFileAssembler base = cls("p/Base", "java/lang/Object", PUBLIC);
        base.addInterface("p/Iface");
        base.addField(0, "ref1", "Ljava/lang/Object;");
        base.addField(0, "x", "I");
        base.addField(0, "ref2", "Ljava/lang/String;");
        base.addField(0, "small", "B");
        base.addField(STATIC, "sref", "Ljava/lang/Object;");
        base.addField(STATIC, "slong", "J");
        base.addField(STATIC, "sbyte", "B");
        base.addField(STATIC | FINAL, "K", "I").constantValue(base.integer(42));
        method(base, PUBLIC, "hashCode", "()I");
        method(base, PUBLIC, "run", "()V");
        method(base, PUBLIC | FINAL, "fin", "()V");
        method(base, 0, "pkg", "()V");
        method(base, PUBLIC | STATIC, "stat", "()V");
        method(base, PRIVATE, "priv", "()V");
        method(base, PUBLIC, "a", "()V");
        method(base, PUBLIC, "b", "()I");
        ClassFileAssembler mid = cls("p/Mid", "p/Base", PUBLIC);
        mid.addInterface("p/Iface2");
        mid.addField(0, "ref3", "Lp/Mid;");
        method(mid, PUBLIC, "run", "()V");
        method(mid, PUBLIC, "c", "()V");
        ClassFileAssembler other = cls("q/Other", "p/Mid", PUBLIC);
        method(other, 0, "pkg", "()V");
        method(other, PUBLIC, "a", "()V");
        Map<String, ClassDescriptor> c = Harness.defineAndLink(ifc, ifc2, base, mid, other);
        assertEquals("[]", Harness.failures().toString());
        ClassDescriptor object = VM.loadClass("java.lang.Object", false);
        ClassDescriptor b = c.get("p.Base");
        ClassDescriptor m = c.get("p.Mid");
        ClassDescriptor o = c.get("q.Other");

        // Instance fields from the superclass's size, each aligned to its size.
        assertEquals(ClassLayout.HEADER_SIZE + 13, b.size);
        int[] offsets = new int[4];
        int i = 0;
        for (FieldInfo f = b.fields; f != null && i < 4; f = f.next) {
            offsets[i++] = f.offset;
        }
        assertArrayEquals(new int[] {12, 16, 20, 24}, offsets);
        assertEquals(32, m.size, "ref3 aligned after the byte field");
        // Statics: references and primitives in their own areas; an inline constant takes none.
        FieldInfo sref = b.fields.next.next.next.next;
        FieldInfo slong = sref.next;
        FieldInfo sbyte = slong.next;
        FieldInfo k = sbyte.next;
        assertEquals(CodeWriter.REFERENCE_STATICS_BASE, sref.offset);
        assertEquals(CodeWriter.PRIMITIVE_STATICS_BASE, slong.offset);
        assertEquals(CodeWriter.PRIMITIVE_STATICS_BASE + 8, sbyte.offset);
        assertEquals(FieldInfo.CONSTANT_INLINE, k.flags & FieldInfo.CONSTANT_INLINE);
        assertEquals(42, k.value);

        // Slots: hashCode takes Object's slot 0; new virtual methods follow Object's slots.
        int objectSlots = object.slotCount();
        assertEquals(0, find(b, "hashCode", "()I").slot);
        assertEquals(objectSlots, find(b, "run", "()V").slot);
        assertEquals(-1, find(b, "fin", "()V").slot, "a final method that overrides nothing");
        assertEquals(objectSlots + 1, find(b, "pkg", "()V").slot);
        assertEquals(-1, find(b, "stat", "()V").slot, "static methods: slot word decreased to -1");
        assertEquals(-1, find(b, "priv", "()V").slot);
        assertEquals(objectSlots, find(m, "run", "()V").slot, "an override takes the slot");
        int otherPkg = find(o, "pkg", "()V").slot;
        assertEquals(m.slotCount(), otherPkg, "a package-private method of another package is new");
        assertEquals(otherPkg + 1, o.slotCount());
        assertEquals(ClassDescriptor.HAS_CONSTRUCTOR | ClassDescriptor.PUBLIC_NO_ARG_CONSTRUCTOR,
            b.flags & (ClassDescriptor.HAS_CONSTRUCTOR | ClassDescriptor.PUBLIC_NO_ARG_CONSTRUCTOR));

        // The DispatchTable of Mid.
        DispatchTableLayout tm = table(m);
        assertArrayEquals(new int[] {12, 20, 28, -6}, tm.referenceHalfwords());
        assertArrayEquals(new ClassDescriptor[] {b, m, null, null}, tm.ancestors);
        assertEquals(m.size, tm.sizeWord);
        assertSame(find(b, "hashCode", "()I"), tm.slots[0]);
        assertSame(find(m, "run", "()V"), tm.slots[objectSlots]);
        assertSame(find(b, "pkg", "()V"), tm.slots[objectSlots + 1]);
        // Interface blocks: Mid lists Iface2, whose superinterface Iface follows; Base's Iface is not repeated.
        assertEquals(2, tm.blockCount());
        assertSame(c.get("p.Iface2"), tm.firstBlock.iface);
        assertSame(c.get("p.Iface"), tm.firstBlock.next.iface);
        assertSame(find(m, "c", "()V"), tm.firstBlock.methods[0]);
        assertSame(find(b, "a", "()V"), tm.firstBlock.next.methods[0]);
        assertSame(find(b, "b", "()I"), tm.firstBlock.next.methods[1]);
        // Other: its own a() in the interface block, Base's pkg() stays in its slot beside Other's.
        DispatchTableLayout to = table(o);
        assertSame(find(b, "pkg", "()V"), to.slots[objectSlots + 1]);
        assertSame(find(o, "pkg", "()V"), to.slots[otherPkg]);
        assertSame(find(o, "a", "()V"), to.blockFor(c.get("p.Iface")).methods[0]);
        assertArrayEquals(new ClassDescriptor[] {b, m, o, null}, to.ancestors);
        assertEquals(0, b.dispatchTable == 0 ? 1 : 0, "Base is instantiable and has a table too");
        assertEquals(0, c.get("p.Iface").dispatchTable, "interfaces get no table");
    }

    @Test
    void deepClassesShowTheirFirstFourAncestors() {
        ClassFileAssembler[] chain = new ClassFileAssembler[6];
        String prev = "java/lang/Object";
        for (int i = 0; i < chain.length; i++) {
            chain[i] = cls("d/L" + (i + 1), prev, PUBLIC);
            prev = "d/L" + (i + 1);
        }
        Map<String, ClassDescriptor> c = Harness.defineAndLink(chain);
        ClassDescriptor l6 = c.get("d.L6");
        assertEquals(6, l6.depth());
        assertArrayEquals(new ClassDescriptor[] {c.get("d.L1"), c.get("d.L2"), c.get("d.L3"), c.get("d.L4")},
            table(l6).ancestors);
        assertArrayEquals(new ClassDescriptor[] {c.get("d.L1"), c.get("d.L2"), null, null},
            table(c.get("d.L2")).ancestors);
        assertArrayEquals(new int[] {0}, table(l6).referenceHalfwords(), "no reference fields: the single 0");
    }

    @Test
    void abstractMethodsLeftOpenCallTheIncompatibleClassChangeEntry() {
        ClassFileAssembler ifc = iface("e/Iface");
        method(ifc, PUBLIC | ABSTRACT, "a", "()V");
        method(ifc, PUBLIC | ABSTRACT, "b", "()I");
        ClassFileAssembler abs = cls("e/Abs", "java/lang/Object", PUBLIC | ABSTRACT);
        abs.addInterface("e/Iface");
        method(abs, PUBLIC | ABSTRACT, "todo", "()V");
        method(abs, PUBLIC, "b", "()I");
        ClassFileAssembler conc = cls("e/Conc", "e/Abs", PUBLIC);
        Map<String, ClassDescriptor> c = Harness.defineAndLink(ifc, abs, conc);
        assertEquals("[]", Harness.failures().toString());
        assertEquals(0, c.get("e.Abs").dispatchTable, "abstract classes get no table");
        DispatchTableLayout t = table(c.get("e.Conc"));
        MethodInfo todo = find(c.get("e.Abs"), "todo", "()V");
        assertNull(t.slots[todo.slot]);
        assertEquals("throwIncompatibleClassChange", VM.entryName(DispatchTableLayout.codeAddress(t.slots[todo.slot])));
        DispatchTableLayout.InterfaceBlock block = t.blockFor(c.get("e.Iface"));
        assertNull(block.methods[0], "a() is implemented nowhere");
        assertSame(find(c.get("e.Abs"), "b", "()I"), block.methods[1]);
        assertTrue((todo.flags & MethodInfo.DISPATCHED) != 0);
    }

    @Test
    void arrayClassesGetObjectSlotsAndTheirSizeWord() {
        ClassFileAssembler user = cls("a/User", "java/lang/Object", PUBLIC);
        user.addField(0, "grid", "[[J");
        user.addField(0, "names", "[La/User;");
        Map<String, ClassDescriptor> c = Harness.defineAndLink(user);
        assertEquals("[]", Harness.failures().toString());
        ClassDescriptor longs = VM.loadClass("[J", false);
        ClassDescriptor users = VM.loadClass("[La/User;".replace('/', '.'), false);
        assertEquals(0x80000003, table(longs).sizeWord);
        assertEquals(0x80000102, table(users).sizeWord);
        assertEquals(0x80000102, table(VM.loadClass("[[J", false)).sizeWord);
        assertSame(c.get("a.User"), users.elementClass());
        assertEquals(VM.loadClass("java.lang.Object", false).slotCount(), table(users).slots.length);
        assertEquals(ClassLayout.ARRAY_HEADER_SIZE, users.size);
        assertSame(users, VM.objectAt(VM.addressOf(users)), "array classes keep one address");
    }

    @Test
    void brokenHierarchiesFailWithTheirMessages() {
        ClassFileAssembler base = cls("f/Base", "java/lang/Object", PUBLIC);
        method(base, PUBLIC | FINAL, "fin", "()V");
        ClassFileAssembler bad = cls("f/Bad", "f/Base", PUBLIC);
        method(bad, PUBLIC, "fin", "()V");
        ClassFileAssembler a = cls("f/A", "f/B", PUBLIC);
        ClassFileAssembler b = cls("f/B", "f/A", PUBLIC);
        ClassFileAssembler sub = cls("f/Sub", "f/Gone", PUBLIC);
        ClassFileAssembler subSub = cls("f/SubSub", "f/Sub", PUBLIC);
        ClassFileAssembler ghostUser = cls("f/GhostUser", "java/lang/Object", PUBLIC);
        ghostUser.addInterface("f/Ghost");
        ghostUser.addField(0, "g", "Lf/Ghost;");
        ClassFileAssembler nowhere = cls("f/NowhereUser", "java/lang/Object", PUBLIC);
        nowhere.addInterface("f/Nowhere");
        ClassFileAssembler finalSuper = cls("f/Sealed", "java/lang/Object", PUBLIC | FINAL);
        ClassFileAssembler extendsFinal = cls("f/Breaks", "f/Sealed", PUBLIC);
        ClassFileAssembler evil = cls("java/lang/Evil", "java/lang/Object", PUBLIC);
        ClassFileAssembler ok = cls("f/Fine", "java/lang/Object", PUBLIC);
        Map<String, ClassDescriptor> c = Harness.defineAndLink(base, bad, a, b, sub, subSub, ghostUser, nowhere,
            finalSuper, extendsFinal, evil, ok);
        assertEquals("incompatible class change in f.Bad (used in f.Bad)", Harness.failure(c.get("f.Bad")));
        assertEquals("circular super class: f.A", Harness.failure(c.get("f.A")));
        assertTrue(Harness.failure(c.get("f.B")).startsWith("circular super class: "));
        assertEquals("class not found: f.Gone", Harness.failure(c.get("f.Sub")));
        assertEquals("class not found: f.Gone", Harness.failure(c.get("f.SubSub")), "subclasses fail in turn");
        assertNull(Harness.failure(c.get("f.GhostUser")), "an interface never defined is left out");
        assertEquals(0, c.get("f.GhostUser").interfaces.length);
        assertEquals("class not found: f.Nowhere", Harness.failure(c.get("f.NowhereUser")));
        assertEquals("incompatible class change in f.Sealed (used in f.Breaks)", Harness.failure(c.get("f.Breaks")));
        assertEquals("System packages not allowed for loaded class java.lang.Evil", Harness.failure(c.get("java.lang.Evil")));
        assertNull(Harness.failure(c.get("f.Fine")), "a failing class never stops the others");
        assertTrue((c.get("f.Fine").flags & ClassDescriptor.FINISHED) != 0);
        String out = Harness.output();
        assertTrue(out.contains("Dravo Warning: prepare f.Sub: class not found: f.Gone\n"), out);
        assertTrue(out.contains("Dravo Warning: define java.lang.Evil: System packages not allowed for loaded class java.lang.Evil\n"), out);
        assertTrue(out.contains("Dravo Warning: prepare f.Ghost: missing class\n"), out);
        assertEquals(ClassDescriptor.STATE_FAILED, c.get("f.Bad").size);
    }

    @Test
    void constantStaticsGetASyntheticInitializer() {
        ClassFileAssembler a = cls("s/Consts", "java/lang/Object", PUBLIC);
        a.addField(STATIC, "counter", "I").constantValue(a.integer(7));
        a.addField(STATIC, "name", "Ljava/lang/String;").constantValue(a.string("zelk"));
        Map<String, ClassDescriptor> c = Harness.defineAndLink(a);
        assertEquals("[]", Harness.failures().toString());
        MethodInfo clinit = find(c.get("s.Consts"), "<clinit>", "()V");
        assertArrayEquals(new byte[] {(byte) 0xb1}, clinit.bytecode);
        assertEquals(-3, clinit.slot, "-1 - the two non-final constant statics");
        assertEquals(MethodInfo.STATIC_INITIALIZER | MethodInfo.ACC_STATIC, clinit.flags & ~MethodInfo.CALLS_METHODS);
    }
    @Test
    void finalizableClassesReserveOneLinkWordBehindTheTopmostClassesFields() {
        String fin = ClassLayout.FINALIZATION_INTERFACE.replace('.', '/');
        ClassFileAssembler peer = cls("k/Peer", "java/lang/Object", PUBLIC);
        peer.addInterface(fin);
        peer.addField(0, "state", "B");
        peer.addField(0, "handle", "J");
        peer.addField(0, "owner", "Ljava/lang/Object;");
        method(peer, PUBLIC, "finalize", "()V");
        ClassFileAssembler sub = cls("k/Sub", "k/Peer", PUBLIC);
        sub.addField(0, "count", "I");
        sub.addField(0, "buffer", "[B");
        method(sub, PUBLIC, "finalize", "()V");
        ClassFileAssembler chan = iface("k/Chan", fin);
        method(chan, PUBLIC | ABSTRACT, "close", "()V");
        ClassFileAssembler base = cls("k/Base", "java/lang/Object", PUBLIC);
        base.addField(0, "id", "I");
        base.addField(0, "name", "Ljava/lang/String;");
        ClassFileAssembler sock = cls("k/Sock", "k/Base", PUBLIC);
        sock.addInterface("k/Chan");
        sock.addField(0, "open", "Z");
        method(sock, PUBLIC, "close", "()V");
        method(sock, PUBLIC, "finalize", "()V");
        ClassFileAssembler plainSub = cls("k/SockChild", "k/Sock", PUBLIC);
        plainSub.addField(0, "extra", "J");
        Map<String, ClassDescriptor> c = Harness.defineAndLink(peer, sub, chan, base, sock, plainSub);
        assertEquals("[]", Harness.failures().toString());
        ClassDescriptor finalizable = VM.loadClass(ClassLayout.FINALIZATION_INTERFACE, false);
        assertTrue((finalizable.flags & ClassDescriptor.FINALIZABLE) != 0, "the interface itself is marked");
        assertEquals(1, finalizable.slotCount(), "finalize is the interface's single method");
        ClassDescriptor p = c.get("k.Peer");
        ClassDescriptor s = c.get("k.Sub");
        ClassDescriptor k = c.get("k.Sock");

        // The topmost finalizable class: its fields (byte 12, long 16, reference 24), then the link.
        assertEquals(28, ClassLayout.finalizationLinkOffset(p));
        assertEquals(32, p.size);
        assertArrayEquals(new int[] {24, -2}, table(p).referenceHalfwords(), "the link word is no reference field");
        // A subclass shares that word; its own fields follow it.
        assertTrue((s.flags & ClassDescriptor.FINALIZABLE) != 0, "copied from the superclass");
        assertEquals(28, ClassLayout.finalizationLinkOffset(s));
        assertEquals(32, s.fields.offset, "the first field of the subclass follows the link word");
        assertEquals(40, s.size);
        assertArrayEquals(new int[] {24, 36, -4}, table(s).referenceHalfwords());
        // Finalizable only through an interface, below a plain class (id 12, name 16): open at
        // 20, the link word aligned behind it; the plain superclass keeps its size.
        assertTrue((c.get("k.Chan").flags & ClassDescriptor.FINALIZABLE) != 0, "copied from the superinterface");
        assertEquals(0, c.get("k.Base").flags & ClassDescriptor.FINALIZABLE);
        assertEquals(0, ClassLayout.finalizationLinkOffset(c.get("k.Base")));
        assertEquals(20, c.get("k.Base").size);
        assertEquals(24, ClassLayout.finalizationLinkOffset(k));
        assertEquals(28, k.size);
        ClassDescriptor child = c.get("k.SockChild");
        assertEquals(24, ClassLayout.finalizationLinkOffset(child));
        assertEquals(32, child.fields.offset, "the long field is aligned behind the link word");
        // finalize is found through the finalization interface's block, where the runtime looks.
        assertSame(find(p, "finalize", "()V"), table(p).blockFor(finalizable).methods[0]);
        assertSame(find(s, "finalize", "()V"), table(s).blockFor(finalizable).methods[0]);
        assertSame(find(k, "finalize", "()V"), table(k).blockFor(finalizable).methods[0]);
        assertSame(find(k, "finalize", "()V"), table(child).blockFor(finalizable).methods[0]);
        assertEquals(0, ClassLayout.finalizationLinkOffset(VM.loadClass("java.lang.Object", false)));
    }
}
