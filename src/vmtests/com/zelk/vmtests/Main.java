/*
 * The start class of the test image: runs each test group and closes with the line
 * "N passed, N failed" that the CTest run matches.
 */
package com.zelk.vmtests;

public final class Main {
    /** The groups, made by name (which also checks Class.forName and newInstance). */
    private static final String[] GROUPS = {
        "com.zelk.vmtests.RunnerTest",
        "com.zelk.vmtests.LocalizedTest",
        "com.zelk.vmtests.ArithmeticTest",
        "com.zelk.vmtests.ArrayCopyTest",
        "com.zelk.vmtests.StringTest",
        "com.zelk.vmtests.ExceptionTest",
        "com.zelk.vmtests.RuntimeErrorTest",
        "com.zelk.vmtests.DispatchTest",
        "com.zelk.vmtests.InitOrderTest",
        "com.zelk.vmtests.ReflectionTest",
        "com.zelk.vmtests.ImageResidentTest",
        "com.zelk.vmtests.CollectionTest",
        "com.zelk.vmtests.FinalizeTest",
        "com.zelk.vmtests.ThreadTest",
        "com.zelk.vmtests.MainTaskTest",
        "com.zelk.vmtests.ResourceTest",
        "com.zelk.vmtests.EventQueueTest",
        "com.zelk.vmtests.BrokerTest",
        "com.zelk.vmtests.DateTest",
        "com.zelk.vmtests.TimerTest",
        "com.zelk.vmtests.FileTest",
        "com.zelk.vmtests.DevicePropertiesTest",
        "com.zelk.vmtests.ZipTest",
        "com.zelk.vmtests.ZipRangesTest",
        "com.zelk.vmtests.AsynchTest",
        "com.zelk.vmtests.Base64Test",
        "com.zelk.vmtests.GraphicsTest",
        "com.zelk.vmtests.LcduiTest",
        "com.zelk.vmtests.RotationTest",
        "com.zelk.vmtests.ScreensTest",
        "com.zelk.vmtests.GameLayerTest",
        "com.zelk.vmtests.SpriteTest",
        "com.zelk.vmtests.NokiaUiTest",
        "com.zelk.vmtests.ToneTest",
        "com.zelk.vmtests.StubNativeTest",
        "com.zelk.vmtests.M3GTest",
        "com.zelk.vmtests.M3GImageTest",
        "com.zelk.vmtests.M3GLoaderTest",
        "com.zelk.vmtests.M3GRenderTest",
        "com.zelk.vmtests.M3GCanvasTest",
        "com.zelk.vmtests.EventPostTest",
        "com.zelk.vmtests.CodePageTest",
        "com.zelk.vmtests.ReaderWriterTest",
        "com.zelk.vmtests.SecurityTest",
        "com.zelk.vmtests.CertStoreTest",
        "com.zelk.vmtests.RmsTest",
        "com.zelk.vmtests.RmsEnumTest",
        "com.zelk.vmtests.RmsDamageTest",
        "com.zelk.vmtests.SelectorTest",
        "com.zelk.vmtests.AmsTest",
        "com.zelk.vmtests.AmsPlatformTest",
        "com.zelk.vmtests.TckRunnerTest",
        "com.zelk.vmtests.InstallerTest",
        "com.zelk.vmtests.NetTest",
        "com.zelk.vmtests.RepeatRuleTest",
        "com.zelk.vmtests.PimTextTest",
        "com.zelk.vmtests.PimListTest",
        "com.zelk.vmtests.PimDeviceTest",
    };

    /** No instances. */
    private Main() {
    }

    /**
     * Groups that run only when named, each in a Java side of its own: they need a data root
     * laid down for them (a card, a link out of the data root, a security root) or open and
     * close a layer for the whole Java side (media).
     */
    static final String[] ALONE = {
        "com.zelk.vmtests.FileConnectionTest",
        "com.zelk.vmtests.MediaTest",
        "com.zelk.vmtests.NokiaSoundTest",
        "com.zelk.vmtests.MediaHttpTest",
        "com.zelk.vmtests.WmaTest",
    };

    /**
     * Runs every group of GROUPS (or only those of GROUPS and ALONE named in args); the single
     * argument "part:k/n" runs every n-th group of GROUPS from the k-th, so that a slow mode
     * (the collection before every allocation) can be spread over several processes.
     */
    public static void main(String[] args) {
        Check c = new Check();
        int ran = 0;
        int part = 0;
        int parts = 1;
        if (args.length == 1 && args[0].startsWith("part:")) {
            int slash = args[0].indexOf('/');
            part = Integer.parseInt(args[0].substring(5, slash)) - 1;
            parts = Integer.parseInt(args[0].substring(slash + 1));
            args = new String[0];
        }
        String[] all = new String[GROUPS.length + ALONE.length];
        System.arraycopy(GROUPS, 0, all, 0, GROUPS.length);
        System.arraycopy(ALONE, 0, all, GROUPS.length, ALONE.length);
        for (int i = 0; i < all.length; i++) {
            if (args.length > 0 ? !selected(all[i], args) : i >= GROUPS.length || i % parts != part) {
                continue;
            }
            ran++;
            c.group(all[i].substring(all[i].lastIndexOf('.') + 1));
            try {
                VmTest t = (VmTest) Class.forName(all[i]).newInstance();
                t.run(c);
            } catch (Throwable t) {
                c.escaped(t);
            }
            c.endGroup();
        }
        if (ran == 0) {
            c.group("Main");
            c.endGroup();
        }
        System.out.println(c.summary());
    }

    /** Whether the group's class name ends with one of args. */
    private static boolean selected(String group, String[] args) {
        for (int i = 0; i < args.length; i++) {
            if (group.endsWith(args[i])) {
                return true;
            }
        }
        return false;
    }
}
