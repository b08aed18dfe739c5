/*
 * Resolution through a class's constant pool: classes, fields and methods with the access
 * rules, the invokespecial superclass lookup, and the substitute methods that stand for
 * calls that cannot be linked.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.FieldInfo;
import com.zelk.vm.MethodInfo;
import com.zelk.vm.VM;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class ConstantPoolTest {
    static final int PUBLIC = 0x0001;
    static final int PRIVATE = 0x0002;
    static final int PROTECTED = 0x0004;
    static final int STATIC = 0x0008;
    static final int ABSTRACT = 0x0400;

    @BeforeEach
    void boot() throws Exception {
        Harness.bootLibrary();
    }

    /** Defines the classes and prepares them (their pools stay for resolution). */
    private static ClassDescriptor[] defineAndPrepare(ClassFileAssembler... classes) {
        ClassDescriptor[] out = new ClassDescriptor[classes.length];
        for (int i = 0; i < classes.length; i++) {
            byte[] b = classes[i].bytes();
            out[i] = BytecodeCompiler.defineClass(classes[i].name.replace('/', '.'), b, 0, b.length);
        }
        for (ClassDescriptor c : out) {
            BytecodeCompiler.prepare(c);
            assertEquals(null, Harness.failure(c), c.name);
        }
        return out;
    }

    private static String entry(int address) {
        return VM.entryName(address);
    }

    @Test
    void methodResolutionAndSubstitutes() {
        ClassFileAssembler a = LayoutTest.cls("r/A", "java/lang/Object", PUBLIC);
        LayoutTest.method(a, PUBLIC, "m", "()V");
        LayoutTest.method(a, PUBLIC | STATIC, "s", "()V");
        ClassFileAssembler b = LayoutTest.cls("r/B", "r/A", PUBLIC | ABSTRACT);
        LayoutTest.method(b, PUBLIC, "m", "()V");
        LayoutTest.method(b, PUBLIC | ABSTRACT, "todo", "()V");
        ClassFileAssembler c = LayoutTest.cls("r/C", "r/B", PUBLIC);
        int superM = c.method("r/A", "m", "()V");
        int missing = c.method("r/A", "nothing", "()V");
        int gone = c.method("r/Gone", "m", "()V");
        int staticAsVirtual = c.method("r/A", "s", "()V");
        int abstractCall = c.method("r/C", "todo", "()V");
        int init = c.method("r/A", "<init>", "()V");
        int ifaceOnClass = c.imethod("r/A", "m", "()V");
        int goneInit = c.method("r/Gone", "<init>", "()V");
        ClassDescriptor[] k = defineAndPrepare(a, b, c);
        ConstantPool cp = (ConstantPool) k[2].constantPool;

        MethodInfo viaSuper = cp.resolveMethod(superM, ConstantPool.INVOKE_SPECIAL);
        assertSame(k[1], viaSuper.owner, "invokespecial of a superclass method starts at the direct superclass");
        assertSame(k[0], cp.resolveMethod(superM, 0).owner, "invokevirtual resolves on the named class; dispatch picks the override");
        assertSame(k[0], cp.resolveMethod(init, ConstantPool.INVOKE_SPECIAL).owner);

        Object[][] substitutes = {
            {missing, 0, "throwIncompatibleClassChange"},
            {gone, 0, "throwNoClassDef"},
            {staticAsVirtual, 0, "throwIncompatibleClassChange"},
            {abstractCall, 0, "throwIncompatibleClassChange"},
            {ifaceOnClass, ConstantPool.INVOKE_INTERFACE, "throwIncompatibleClassChange"},
        };
        for (Object[] s : substitutes) {
            MethodInfo m = cp.resolveMethod((Integer) s[0], (Integer) s[1]);
            assertEquals(s[2], entry(m.code), "entry " + s[0]);
            assertEquals(MethodInfo.NO_SLOT, m.slot);
            assertEquals(MethodInfo.ACC_PUBLIC, m.flags & 0xffff);
        }
        MethodInfo ctor = cp.resolveMethod(goneInit, ConstantPool.INVOKE_SPECIAL);
        assertEquals("throwNoClassDef", entry(ctor.code));
        assertTrue((ctor.flags & MethodInfo.CONSTRUCTOR) != 0, "a substitute constructor stays a constructor");
    }

    @Test
    void fieldResolutionChecksStaticAndAccess() {
        ClassFileAssembler a = LayoutTest.cls("s/A", "java/lang/Object", PUBLIC);
        a.addField(PUBLIC, "pub", "I");
        a.addField(PRIVATE, "priv", "I");
        a.addField(PROTECTED, "prot", "I");
        a.addField(PUBLIC | STATIC, "stat", "I");
        ClassFileAssembler other = LayoutTest.cls("t/Other", "java/lang/Object", PUBLIC);
        int pub = other.field("s/A", "pub", "I");
        int priv = other.field("s/A", "priv", "I");
        int prot = other.field("s/A", "prot", "I");
        int stat = other.field("s/A", "stat", "I");
        int nope = other.field("s/A", "nope", "I");
        int wrongType = other.field("s/A", "pub", "J");
        ClassFileAssembler sub = LayoutTest.cls("t/Sub", "s/A", PUBLIC);
        int subProt = sub.field("s/A", "prot", "I");
        ClassDescriptor[] k = defineAndPrepare(a, other, sub);
        ConstantPool cp = (ConstantPool) k[1].constantPool;
        FieldInfo f = cp.resolveField(pub, false);
        assertSame(k[0], f.owner);
        assertEquals(12, f.offset);
        assertSame(k[0], cp.resolveField(stat, true).owner);
        assertEquals("incompatible class change in s.A", assertThrows(Error.class, () -> cp.resolveField(priv, false)).getMessage());
        assertEquals("incompatible class change in s.A", assertThrows(Error.class, () -> cp.resolveField(prot, false)).getMessage());
        assertEquals("incompatible class change in s.A", assertThrows(Error.class, () -> cp.resolveField(stat, false)).getMessage());
        assertEquals("field not found: s.A.nope", assertThrows(Error.class, () -> cp.resolveField(nope, false)).getMessage());
        assertTrue(assertThrows(Error.class, () -> cp.resolveField(wrongType, false)).getMessage().startsWith("field not found: "));
        ConstantPool subPool = (ConstantPool) k[2].constantPool;
        assertSame(k[0], subPool.resolveField(subProt, false).owner, "protected from a subclass in another package");
    }

    @Test
    void valueWordHalvesHighByArithmeticShiftLowSignExtended() {
        int[] words = {0, 0x00010002, 0x7fff8000, 0x8000ffff, 0xffff0001, 0x12347fff};
        int[][] halves = {{0, 0}, {1, 2}, {0x7fff, -0x8000}, {-0x8000, -1}, {-1, 1}, {0x1234, 0x7fff}};
        ConstantPool cp = new ConstantPool(null, new byte[words.length], words);
        for (int i = 0; i < words.length; i++) {
            String w = Integer.toHexString(words[i]);
            assertEquals(halves[i][0], cp.getClassIndex(i), "high half of " + w);
            assertEquals(halves[i][1], cp.getNameAndTypeIndex(i), "low half of " + w);
        }
    }

    @Test
    void halvesOfAResolvedNameAndTypeAreItsNameKeyAndItsTypeOrSignature() {
        ClassFileAssembler a = LayoutTest.cls("h/A", "java/lang/Object", PUBLIC);
        a.addField(PUBLIC, "f", "J");
        LayoutTest.method(a, PUBLIC, "m", "(I)V");
        ClassFileAssembler user = LayoutTest.cls("h/User", "java/lang/Object", PUBLIC);
        int field = user.field("h/A", "f", "J");
        int method = user.method("h/A", "m", "(I)V");
        ClassDescriptor[] k = defineAndPrepare(a, user);
        ConstantPool cp = (ConstantPool) k[1].constantPool;
        cp.resolveField(field, false);
        cp.resolveMethod(method, 0);
        int seen = 0;
        for (int i = 1; i < cp.count; i++) {
            if (cp.tagAt(i) != ConstantPool.NAME_AND_TYPE) {
                continue;
            }
            seen++;
            assertEquals(cp.memberNameKey(i), cp.getClassIndex(i) & 0xffff, "name key of entry " + i);
            assertEquals(cp.signatureKey(i), cp.getNameAndTypeIndex(i) & 0xffff, "type or signature of entry " + i);
            assertEquals(cp.fieldTypeCode(i), cp.getNameAndTypeIndex(i), "the low half sign-extended, entry " + i);
        }
        assertTrue(seen >= 2, "both member references have a NameAndType: " + seen);
    }

    @Test
    void classResolutionKeepsPlaceholdersApart() {
        ClassFileAssembler a = LayoutTest.cls("u/A", "java/lang/Object", PUBLIC);
        int later = a.cls("u/Later");
        int arr = a.cls("[Lu/A;");
        ClassDescriptor[] k = defineAndPrepare(a);
        ConstantPool cp = (ConstantPool) k[0].constantPool;
        ClassDescriptor placeholder = cp.resolveClass(later, true);
        assertEquals(ClassDescriptor.STATE_REGISTERED, placeholder.size);
        assertEquals("class not found: u.Later", assertThrows(NoClassDefFoundError.class,
            () -> cp.resolveClass(later, false)).getMessage());
        assertTrue(cp.resolveClass(arr, false).isArray());
        assertSame(VM.loadClass("[[Lu.A;", false), cp.resolveArrayClass(arr));
        assertSame(VM.loadClass("[I", false), ConstantPool.primitiveArrayClass(10));
        assertEquals("class not found: ", assertThrows(NoClassDefFoundError.class,
            () -> ConstantPool.primitiveArrayClass(3)).getMessage());
        assertEquals("u.A", cp.getClassName(a.thisClass()));
    }

    @Test
    void packagesAndAccess() {
        ClassDescriptor x = named("a.b.X");
        ClassDescriptor y = named("a.b.Y");
        ClassDescriptor z = named("a.bc.Z");
        ClassDescriptor top1 = named("Top1");
        ClassDescriptor top2 = named("Top2");
        assertTrue(ConstantPool.samePackage(x, y));
        assertTrue(ConstantPool.samePackage(top1, top2), "the unnamed package");
        assertTrue(!ConstantPool.samePackage(x, z), "prefixes of different length");
        assertTrue(!ConstantPool.samePackage(top1, x));
        assertTrue(ConstantPool.samePackage(VM.loadClass("[[La.b.X;", true), y), "arrays by their element");
        assertTrue(ConstantPool.isAccessible(z, x, PUBLIC));
        assertTrue(ConstantPool.isAccessible(x, x, PRIVATE));
        assertTrue(!ConstantPool.isAccessible(y, x, PRIVATE));
        assertTrue(ConstantPool.isAccessible(y, x, 0));
        assertTrue(!ConstantPool.isAccessible(z, x, 0));
        assertTrue(ConstantPool.isAccessible(y, x, PROTECTED), "protected within the package");
        assertTrue(!ConstantPool.isAccessible(z, x, PROTECTED), "protected, another package, not a subclass");
    }

    /** A placeholder class of a name. */
    private static ClassDescriptor named(String n) {
        return VM.loadClass(n, true);
    }
}
