/*
 * A class descriptor as applications see it. The words of the descriptor record, in layout
 * order behind the object header, are the fields of the compiler's ClassDescriptor, which this
 * class extends; descriptors of the image are read-only, those of classes defined on the
 * device are written by the class loader. Lookup by name, instantiation with its access rules,
 * type tests and resources.
 */
package java.lang;

import com.zelk.system.ClassSource;
import com.zelk.system.TextUtil;
import com.zelk.system.VMRuntime;
import com.zelk.vm.ClassDescriptor;
import java.io.InputStream;

public final class Class extends ClassDescriptor {
    /** Class objects are made by the VM, the image builder and the class loader only. */
    private Class() {
    }

    /**
     * The class named className (dotted form, or the descriptor form of an array class),
     * initialised; ClassNotFoundException with the name as message when there is none, and
     * when a suite's code asks for a class of the runtime that applications do not see.
     */
    public static Class forName(String className) throws ClassNotFoundException {
        if (className.length() == 0 || className.indexOf('/') >= 0) {
            throw new ClassNotFoundException(className);
        }
        Class c = VMRuntime.loadClass(className, true);
        if (c == null || !c.isVisibleTo(VMRuntime.callerClass())) {
            throw new ClassNotFoundException(className);
        }
        VMRuntime.initializeClass(c);
        return c;
    }

    /**
     * A new instance made with the no-argument constructor. Compiled code never arrives here:
     * the compiler replaces every call by one of newInstanceFor with the calling class. Any
     * other path is judged as an application's call.
     */
    public Object newInstance() throws InstantiationException, IllegalAccessException {
        return newInstanceFor(null);
    }

    /**
     * newInstance as called from caller (null: a caller not known, held to an application's
     * rules). Primitive classes, arrays, interfaces and abstract classes give
     * InstantiationException; a missing or inaccessible constructor, and a class an
     * application may not use, give IllegalAccessException.
     */
    private Object newInstanceFor(Class caller) throws InstantiationException, IllegalAccessException {
        if ((flags & (PRIMITIVE | ARRAY | ACC_INTERFACE | ACC_ABSTRACT)) != 0) {
            throw new InstantiationException();
        }
        if (noArgConstructor == 0 || dispatchTable == 0) {
            throw new IllegalAccessException();
        }
        if (caller != this) {
            boolean allowed = (flags & PUBLIC_NO_ARG_CONSTRUCTOR) != 0 || (caller != null
                    && (flags & PRIVATE_NO_ARG_CONSTRUCTOR) == 0 && samePackage(caller.getName(), getName()));
            if (!allowed) {
                throw new IllegalAccessException();
            }
            boolean application = caller == null || caller.isDefinedOnDevice();
            // Arrays and primitive classes were refused above.
            if (application && !isVisibleToApplications()) {
                throw new IllegalAccessException();
            }
        }
        VMRuntime.initializeClass(this);
        Object o = VMRuntime.allocateObject(this);
        VMRuntime.callObjectFunction(noArgConstructor, o);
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

    /**
     * Whether code of the class caller may find this class by name: the runtime's own code (or
     * no Java caller) finds every class, a suite's code only the classes applications see.
     */
    private boolean isVisibleTo(Class caller) {
        return caller == null || !caller.isDefinedOnDevice() || isVisibleToApplications();
    }

    /**
     * Whether applications see this class: one defined on the device, a listed API class, or
     * an array of such a class or of a primitive type.
     */
    private boolean isVisibleToApplications() {
        Class c = this;
        while (c.isArray() && c.superclass != null) {
            c = (Class) c.superclass;
        }
        return c.isPrimitive() || c.isDefinedOnDevice() || (c.flags & LISTED_API) != 0;
    }

    /** Whether obj is an instance of this class. */
    public boolean isInstance(Object obj) {
        return obj != null && isAssignableFrom(obj.getClass());
    }

    /** Whether a value of class cls may be used where this class is expected. */
    public native boolean isAssignableFrom(Class cls);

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
        if (isPrimitive()) {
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
