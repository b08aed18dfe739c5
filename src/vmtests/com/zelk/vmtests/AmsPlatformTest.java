/*
 * The application manager's platform services in the VM: its own images written into the
 * base directory when missing and read back through the image registry, the registry's
 * source order, refusals of missing, damaged and path-like names, the start screens' images
 * by kind, and the HTTP opener's refusal of names that are not HTTP.
 */
package com.zelk.vmtests;

import com.zelk.ams.AmsPlatform;
import com.zelk.ams.FileImageSource;
import com.zelk.ams.HttpLink;
import com.zelk.ams.HttpConnectionLink;
import com.zelk.ams.ImageRegistry;
import com.zelk.ams.ImageSource;
import com.zelk.ams.SuiteFiles;
import com.zelk.io.NativeFile;
import java.io.IOException;
import java.io.OutputStream;
import javax.microedition.lcdui.Image;

public final class AmsPlatformTest implements VmTest {
    /** A source that has one image of its own and counts the questions it gets. */
    static final class CountingSource extends ImageSource {
        int asked;
        final Image own = Image.createImage(3, 5);

        /** Its image for "_mine.png", else null. */
        public Image getImage(String name) {
            asked++;
            return name.equals("_mine.png") ? own : null;
        }
    }

    /** Runs the checks. */
    public void run(Check c) throws Throwable {
        SelectorTest.makeBase();
        SelectorTest.clearBase();
        ImageRegistry.clear();
        c.that(ImageRegistry.getImage("_logo_8.png") == null, "no source registered: no image");

        String[] names = AmsPlatform.ownImageNames();
        String[] wanted = {"_logo_8.png", "_start_8.png", "_end_ams_8.png", "_ack_8.png", "_suite_8.png",
            "_single_8.png", "_folder_8.png", "_folder_8_2.png", "_dukeok_8.png", "_dt_8.png"};
        for (int i = 0; i < wanted.length; i++) {
            boolean found = false;
            for (int k = 0; k < names.length; k++) {
                found |= names[k].equals(wanted[i]);
            }
            c.that(found, "an image of our own for " + wanted[i]);
        }
        byte[] mine = {1, 2, 3};
        put("_suite_8.png", mine);
        c.equal(names.length - 1, AmsPlatform.installImages(), "missing images written, the existing one kept");
        c.that(same(mine, SelectorTest.get("_suite_8.png")), "an existing image file is not overwritten");
        c.equal(0, AmsPlatform.installImages(), "nothing written when every image is there");
        NativeFile.delete(SuiteFiles.suiteStoragePath("_suite_8.png"));
        c.equal(1, AmsPlatform.installImages(), "a deleted image is written again");
        c.that(SelectorTest.get("_logo_8.png.tmp") == null, "written through a temporary file that is gone");

        FileImageSource.install();
        for (int i = 0; i < names.length; i++) {
            Image im = ImageRegistry.getImage(names[i]);
            c.that(im != null, names[i] + " decodes");
            if (im != null) {
                c.equal(AmsPlatform.ownImageSize(i, false), im.getWidth(), names[i] + " width");
                c.equal(AmsPlatform.ownImageSize(i, true), im.getHeight(), names[i] + " height");
            }
        }
        // The end image is a red arrow on the left half, the acknowledgement a green tick.
        c.that(isRed(pixel(AmsPlatform.startScreenImage(16), 8, 16)), "kind 16 shows the end image");
        c.that(isRed(pixel(AmsPlatform.startScreenImage(2), 8, 16)), "kind 2 shows the end image");
        c.that(!isRed(pixel(AmsPlatform.startScreenImage(3), 8, 16)), "kind 3 shows the acknowledgement image");
        c.equal(48, AmsPlatform.startScreenImage(8).getWidth(), "kind 8 shows the logo");
        c.equal(500, AmsPlatform.startScreenTime(8), "kind 8 stays 500 ms");
        c.that(!AmsPlatform.startScreenDismissible(8), "kind 8 cannot be dismissed");

        CountingSource second = new CountingSource();
        ImageRegistry.register(second);
        c.that(ImageRegistry.getImage("_mine.png") == second.own, "a later source answers what the first lacks");
        int asked = second.asked;
        c.that(ImageRegistry.getImage("_folder_8.png") != null && second.asked == asked,
            "the first source's image is taken without asking the later one");

        NativeFile.delete(SuiteFiles.suiteStoragePath("_logo_8.png"));
        c.that(AmsPlatform.startScreenImage(1) == null, "without _logo_8.png the start screen has no image");
        put("_ack_8.png", new byte[] {(byte) 0x89, 'P', 'N', 'G', 0, 0, 0, 0x7F});
        c.that(AmsPlatform.startScreenImage(3) == null, "a damaged image file gives no image");
        FileImageSource files = new FileImageSource();
        byte[] png = SelectorTest.get("_folder_8.png");
        OutputStream up = NativeFile.openOutputStream("/Windows/_up.png", NativeFile.WRITE, 0);
        up.write(png);
        up.close();
        c.that(files.getImage("_folder_8.png") != null, "a plain name is read");
        c.that(files.getImage("../_up.png") == null, "a name that climbs out of the base directory gives no image");
        c.that(files.getImage("") == null, "an empty name gives no image");
        NativeFile.delete("/Windows/_up.png");
        ImageRegistry.clear();

        String[] notHttp = {"socket://127.0.0.1:80", "file:///Windows/appdb/selector.utf", "ftp://h/x.jad", "http:",
            "http://", "https://:99999/x", null};
        for (int i = 0; i < notHttp.length; i++) {
            try {
                HttpConnectionLink.openHttp(notHttp[i], false).close();
                c.that(false, "opened " + notHttp[i]);
            } catch (IOException e) {
                c.that(true, "refused " + notHttp[i]);
            } catch (RuntimeException e) {
                c.that(false, notHttp[i] + " threw " + e);
            }
        }
        HttpConnectionLink.install();
        try {
            HttpLink.open("socket://127.0.0.1:9", false);
            c.that(false, "the installed opener opened a socket name");
        } catch (IOException e) {
            c.that(true, "the installed opener refuses a socket name");
        }
        HttpLink.setOpener(null);
        SelectorTest.clearBase();
    }

    /** The ARGB pixel at (x, y), or 0 without an image. */
    static int pixel(Image im, int x, int y) {
        if (im == null) {
            return 0;
        }
        int[] p = new int[1];
        im.getRGB(p, 0, 1, x, y, 1, 1);
        return p[0];
    }

    /** Whether an ARGB pixel is opaque and mostly red. */
    static boolean isRed(int argb) {
        int r = (argb >> 16) & 0xFF;
        int g = (argb >> 8) & 0xFF;
        return (argb >>> 24) != 0 && r > 0x80 && g < 0x60;
    }

    /** Writes a file of the base directory. */
    static void put(String name, byte[] data) throws IOException {
        OutputStream out = NativeFile.openOutputStream(SuiteFiles.suiteStoragePath(name), NativeFile.WRITE, 0);
        out.write(data);
        out.close();
    }

    /** Whether two byte arrays hold the same bytes. */
    static boolean same(byte[] a, byte[] b) {
        if (a == null || b == null || a.length != b.length) {
            return false;
        }
        for (int i = 0; i < a.length; i++) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
}
