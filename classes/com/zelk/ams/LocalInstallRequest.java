/*
 * An install from the device's own files: the JAD is read and the JAR copied from the file
 * system instead of downloaded, and a JAR lying beside the JAD under the name its
 * MIDlet-Jar-URL ends with is taken instead of the URL. Install from a file and the
 * preinstaller use it.
 */
package com.zelk.ams;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;

import com.zelk.io.NativeFile;

public class LocalInstallRequest extends InstallRequest {
    /** The folder that holds the JAD, with its trailing '/'. */
    public String directory;
    /** The JAR found beside the JAD, or null. */
    public String localJarPath;

    /** A request for the JAD or JAR at path (a device path) in directory. */
    public LocalInstallRequest(String directory, String path, boolean silent, int origin) {
        super("file:///" + path, silent, origin);
        this.directory = directory;
        originalJadUrl = "file:///" + path;
    }

    /** Reads the JAD (1), finds the JAR beside it (2), copies the JAR (3, 13). */
    public boolean performStep() throws IOException {
        switch (state) {
            case 1:
                descriptor = readLocal(url.substring(8));
                if (callbacks != null) {
                    callbacks.setProgress(100);
                }
                state = 5;
                return true;
            case 2:
                String jar = attributes.get("MIDlet-Jar-URL");
                if (jar != null && !jar.endsWith("/")) {
                    String candidate = directory + jar.substring(jar.lastIndexOf('/') + 1);
                    if (NativeFile.isFile(candidate)) {
                        localJarPath = candidate;
                    }
                }
                return false;
            case 3:
                SuiteFiles.copyFile(url.substring(8), tempJarPath, callbacks);
                jarSize = NativeFile.fileSize(tempJarPath);
                if (callbacks != null) {
                    callbacks.setProgress(100);
                }
                state = 4;
                return true;
            case 13:
                if (localJarPath == null) {
                    return false;
                }
                SuiteFiles.copyFile(localJarPath, tempJarPath, callbacks);
                if (callbacks != null) {
                    callbacks.setProgress(100);
                }
                state = 14;
                return true;
            default:
                return false;
        }
    }

    /** The whole file, at most the installer's descriptor bound; reason 76 when it is missing. */
    private static byte[] readLocal(String path) throws IOException {
        if (!NativeFile.isFile(path)) {
            throw new InvalidJadException(76, path);
        }
        InputStream in = SuiteFiles.openInput(path);
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream(1024);
            byte[] b = new byte[1024];
            for (int n = in.read(b); n >= 0; n = in.read(b)) {
                if (out.size() + n > Installer.MAX_DESCRIPTOR) {
                    throw new InvalidJadException(29, "descriptor larger than " + Installer.MAX_DESCRIPTOR + " bytes");
                }
                out.write(b, 0, n);
            }
            return out.toByteArray();
        } finally {
            SuiteFiles.closeQuietly(in);
        }
    }
}
