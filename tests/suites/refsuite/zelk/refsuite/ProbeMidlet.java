/*
 * A MIDlet that detects optional APIs as suites do: Class.forName of a class of the API,
 * catching ClassNotFoundException (or, in the second form, any Exception), and the API's
 * classes named only in code it reaches when the API is there. It also asks for classes the
 * runtime has but applications do not see, for its own classes, and for one of its classes
 * whose definition failed; and it reaches the missing API once on purpose. One line per
 * name, then the MIDlet ends itself.
 */
package zelk.refsuite;

import javax.microedition.location.Criteria;
import javax.microedition.location.LocationProvider;
import javax.microedition.midlet.MIDlet;

public class ProbeMidlet extends MIDlet {
    /** Names looked up with a ClassNotFoundException handler. */
    static final String[] NAMES = {
        "javax.microedition.location.LocationProvider",
        "[Ljavax.microedition.location.LocationProvider;",
        "java.security.MessageDigest",
        "javax.microedition.m3g.Graphics3D",
        "javax.wireless.messaging.MessageConnection",
        "javax.microedition.io.file.FileConnection",
        "java.lang.ref.WeakReference",
        "com.nokia.mid.ui.FullCanvas",
        "[I",
        "com.zelk.system.VMRuntime",
        "javax.microedition.lcdui.LcduiAccess",
        "zelk.refsuite.Entry",
        "zelk.refsuite.Tracker",
    };

    protected void startApp() {
        for (int i = 0; i < NAMES.length; i++) {
            System.out.println("probe: " + NAMES[i] + ": " + lookUp(NAMES[i]));
        }
        System.out.println("probe: javax.microedition.location.Criteria (any Exception): " + hasAny());
        if (has("javax.microedition.location.LocationProvider")) {
            System.out.println("probe: located: " + locate());
        }
        try {
            System.out.println("probe: reached: " + locate());
        } catch (Throwable t) {
            System.out.println("probe: reached: " + t.getClass().getName());
        }
        System.out.println("probe: done");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    /** What Class.forName answered for name: present, absent, or the error it threw. */
    static String lookUp(String name) {
        try {
            Class c = Class.forName(name);
            return "present as " + c.getName();
        } catch (ClassNotFoundException e) {
            return "absent (" + e.getMessage() + ")";
        } catch (Throwable t) {
            return t.getClass().getName() + " (" + t.getMessage() + ")";
        }
    }

    /** Whether the Location API is there, as suites ask. */
    static boolean has(String name) {
        try {
            Class.forName(name);
            return true;
        } catch (ClassNotFoundException e) {
            return false;
        }
    }

    /** Whether the Location API's criteria are there, asked with a handler of any Exception. */
    static String hasAny() {
        try {
            Class.forName("javax.microedition.location.Criteria");
            Criteria c = new Criteria();
            c.setHorizontalAccuracy(10);
            return "present";
        } catch (Exception e) {
            return "absent (" + e.getClass().getName() + ")";
        }
    }

    /** Uses the Location API. */
    static String locate() {
        LocationProvider p = LocationProvider.getInstance(null);
        return "state " + p.getState();
    }
}
