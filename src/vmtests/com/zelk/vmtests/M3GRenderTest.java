/*
 * The suites' three M3G scenes, loaded from byte arrays and from the running suite's
 * resources, rendered through Graphics3D into a mutable Image at the size, world time and
 * camera of the kit's goldens, and compared with those goldens (decoded by the kit): at most
 * 1% of the pixels may differ, as in the kit's own comparison.
 */
package com.zelk.vmtests;

import java.io.ByteArrayInputStream;
import java.io.InputStream;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.m3g.*;

import com.zelk.system.ClassSource;

public final class M3GRenderTest implements VmTest {
    static final int W = 176;
    static final int H = 208;

    /** One file as the running suite's resource. */
    static final class OneFile extends ClassSource {
        final String name;
        final byte[] bytes;

        OneFile(String name, byte[] bytes) {
            this.name = name;
            this.bytes = bytes;
        }

        protected InputStream openEntry(String entry) {
            return entry.equals(name) ? new ByteArrayInputStream(bytes) : null;
        }
    }

    public void run(Check c) throws Throwable {
        String[] names = {"swerve", "pogoroo", "skaterboy"};
        for (int i = 0; i < names.length; i++) {
            byte[] file = M3GProbe.hostFile(0, names[i] + ".m3g");
            byte[] golden = M3GProbe.hostFile(1, names[i] + ".png");
            if (file == null || golden == null) {
                c.that(false, names[i] + ": the scene and its golden are readable");
                continue;
            }
            Image2D expected = (Image2D) Loader.load(golden, 0)[0];
            short[] want = new short[W * H];
            M3GProbe.readPlanes(M3GProbe.handle(expected), want, null);

            compare(c, names[i] + " from bytes", render(Loader.load(file, 0)), want);
            ClassSource before = ClassSource.current();
            ClassSource.install(new OneFile("scenes/" + names[i] + ".m3g", file));
            try {
                compare(c, names[i] + " from a resource",
                    render(Loader.load("/scenes/" + names[i] + ".m3g")), want);
            } finally {
                ClassSource.install(before);
            }
        }
    }

    /** The roots' World animated to 500 ms and rendered into a black W x H image. */
    static int[] render(Object3D[] roots) {
        World world = null;
        for (int i = 0; i < roots.length; i++) {
            if (roots[i] instanceof World) {
                world = (World) roots[i];
            }
        }
        if (world == null) {
            return null;
        }
        world.animate(500);
        Image image = Image.createImage(W, H);
        Graphics g = image.getGraphics();
        g.setColor(0);
        g.fillRect(0, 0, W, H);
        Graphics3D g3d = Graphics3D.getInstance();
        g3d.bindTarget(g, true, 0);
        try {
            g3d.render(world);
        } finally {
            g3d.releaseTarget();
        }
        int[] argb = new int[W * H];
        image.getRGB(argb, 0, W, 0, 0, W, H);
        return argb;
    }

    static void compare(Check c, String what, int[] argb, short[] want) {
        if (argb == null) {
            c.that(false, what + ": a World among the roots");
            return;
        }
        int differ = 0;
        int nonBlack = 0;
        for (int i = 0; i < argb.length; i++) {
            int p = argb[i];
            int rgb565 = ((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F);
            if (rgb565 != (want[i] & 0xFFFF)) {
                differ++;
            }
            if (rgb565 != 0) {
                nonBlack++;
            }
        }
        c.that(differ <= W * H / 100, what + ": matches the golden (" + differ + " pixels differ)");
        c.that(nonBlack > W * H / 10, what + ": the scene drew something");
    }
}
