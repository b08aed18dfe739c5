/*
 * A class descriptor as Java sees it. The fields are the words of the descriptor record in
 * layout order (behind the object header); descriptors of the image are read-only, those of
 * classes defined on the device are written by the class loader. Lookup by name, instantiation
 * with its access rules, type tests and resources.
 */
package java.lang;

import com.zelk.system.ClassSource;
import com.zelk.system.TextUtil;
import com.zelk.system.VMRuntime;
import java.io.InputStream;

public final class Class {
    private static final int ACC_INTERFACE = 0x0200;
    private static final int ACC_ABSTRACT = 0x0400;
    private static final int PUBLIC_NO_ARG_CONSTRUCTOR = 0x4000;
    private static final int PRIVATE_NO_ARG_CONSTRUCTOR = 0x8000;
    private static final int LOADED = 0x00800000;
    private static final int PRIMITIVE = 0x01000000;
    private static final int ARRAY = 0x02000000;
    private static final int LISTED_API = 0x80000000;

    /** 0x0c: access flags and state bits. */
    private int flags;
    /** 0x10: the dotted name, or null when it was not kept. */
    private String name;
    /** 0x14: the superclass; for an array class the element class. */
    private Class superclass;
    /** 0x18: the direct interfaces, or null. */
    private Class[] interfaces;
    /** 0x1c: the instance size including the header; while defined, the link state. */
    private int size;
    /** 0x20: (virtual slot count << 16) | depth. */
    private int slotsAndDepth;
    /** 0x24: address of the DispatchTable, or 0. */
    private int dispatchTable;
    /** 0x28: code of the no-argument constructor, or 0. */
    private int noArgConstructor;
    /** 0x2c: code of the static initialiser, or 0. */
    private int staticInitializer;
    /** 0x30: the class number. */
    private int classNumber;
    /** 0x34: address of the per-task initialisation state byte, or 0. */
    private int initState;
    /** 0x38: (field count << 16) | method count. */
    private int memberCounts;

    /** Class objects are made by the VM, the image builder and the class loader only. */
    private Class() {
    }

    /**
     * The class named className (dotted form, or the descriptor form of an array class),
     * initialised; ClassNotFoundException with the name as message when there is none.
     */
    public static Class forName(String className) throws ClassNotFoundException {
        if (className.length() == 0 || className.indexOf('/') >= 0) {
            throw new ClassNotFoundException(className);
        }
        Class c = VMRuntime.loadClass(className, true);
        if (c == null) {
            throw new ClassNotFoundException(className);
        }
        VMRuntime.initializeClass(c);
        return c;
    }

    /**
     * A new instance made with the no-argument constructor. Primitive classes, arrays,
     * interfaces and abstract classes give InstantiationException; a missing or inaccessible
     * constructor, and a class an application may not use, give IllegalAccessException.
     */
    public Object newInstance() throws InstantiationException, IllegalAccessException {
        if ((flags & (PRIMITIVE | ARRAY | ACC_INTERFACE | ACC_ABSTRACT)) != 0) {
            throw new InstantiationException();
        }
        if (noArgConstructor == 0 || dispatchTable == 0) {
            throw new IllegalAccessException();
        }
        Class caller = VMRuntime.callerClass();
        if (caller != this && caller != null) {
            boolean allowed = (flags & PUBLIC_NO_ARG_CONSTRUCTOR) != 0
                    || ((flags & PRIVATE_NO_ARG_CONSTRUCTOR) == 0 && samePackage(caller.getName(), getName()));
            if (!allowed) {
                throw new IllegalAccessException();
            }
            if (caller.isDefinedOnDevice() && !isDefinedOnDevice() && (flags & LISTED_API) == 0) {
                throw new IllegalAccessException();
            }
        }
        VMRuntime.initializeClass(this);
        Object o = VMRuntime.allocateObject(this);
        VMRuntime.callConstructor(o, noArgConstructor);
        return o;
    }

    /** Whether the two class names agree up to and including their last '.'. */
    private static boolean samePackage(String a, String b) {
        int i = a.lastIndexOf('.');
        if (i != b.lastIndexOf('.')) {
            return false;
        }
        return a.regionMatches(false, 0, b, 0, i + 1);
    }

    /** Whether the class was defined on the device (a suite's class or an array class made there). */
    private boolean isDefinedOnDevice() {
        return (flags & LOADED) != 0 || classNumber < 0;
    }

    /** Whether obj is an instance of this class. */
    public boolean isInstance(Object obj) {
        return obj != null && isAssignableFrom(obj.getClass());
    }

    /** Whether a value of class cls may be used where this class is expected. */
    public native boolean isAssignableFrom(Class cls);

    /** Whether this is an interface. */
    public boolean isInterface() {
        return (flags & ACC_INTERFACE) != 0;
    }

    /** Whether this is an array class. */
    public boolean isArray() {
        return (flags & ARRAY) != 0;
    }

    /** The dotted name, or "SystemClass" and the class number when the name was not kept. */
    public String getName() {
        if (name == null) {
            return "SystemClass" + classNumber;
        }
        return name;
    }

    /** "interface " or "class " and the name; the bare name for a primitive class. */
    public String toString() {
        if (isInterface()) {
            return "interface " + getName();
        }
        if ((flags & PRIMITIVE) != 0) {
            return getName();
        }
        return "class " + getName();
    }

    /**
     * The resource of the running suite named name, relative to this class's package unless it
     * starts with '/'; null when there is no such resource or no suite is running.
     */
    public InputStream getResourceAsStream(String name) {
        if (!name.startsWith("/")) {
            String className = getName();
            int dot = className.lastIndexOf('.');
            if (dot >= 0) {
                name = className.substring(0, dot).replace('.', '/') + "/" + name;
            }
        }
        name = TextUtil.canonicalizePath(name, new int[1]);
        if (name.startsWith("/")) {
            name = name.substring(1);
        }
        ClassSource source = ClassSource.current();
        if (source == null) {
            return null;
        }
        return source.openResource(name);
    }
}
