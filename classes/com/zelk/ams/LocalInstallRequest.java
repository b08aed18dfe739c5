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

    /** Reads the JAD, finds the JAR beside it (on showing the descriptor), copies the JAR. */
    public boolean performStep() throws IOException {
        switch (state) {
            case STATE_DOWNLOAD_JAD:
                descriptor = readLocal(url.substring(8));
                if (callbacks != null) {
                    callbacks.setProgress(100);
                }
                state = STATE_CHECK_DESCRIPTOR;
                return true;
            case STATE_SHOW_DESCRIPTOR:
                String jar = attributes.get("MIDlet-Jar-URL");
                if (jar != null && !jar.endsWith("/")) {
                    String candidate = directory + jar.substring(jar.lastIndexOf('/') + 1);
                    if (NativeFile.isFile(candidate)) {
                        localJarPath = candidate;
                    }
                }
                return false;
            case STATE_DOWNLOAD_JAR_ONLY:
                SuiteFiles.copyFile(url.substring(8), tempJarPath, callbacks);
                jarSize = NativeFile.fileSize(tempJarPath);
                if (callbacks != null) {
                    callbacks.setProgress(100);
                }
                state = STATE_READ_MANIFEST;
                return true;
            case STATE_DOWNLOAD_JAR:
                if (localJarPath == null) {
                    return false;
                }
                SuiteFiles.copyFile(localJarPath, tempJarPath, callbacks);
                if (callbacks != null) {
                    callbacks.setProgress(100);
                }
                state = STATE_VERIFY_JAR;
                return true;
            default:
                return false;
        }
    }

    /** The whole file, at most the installer's descriptor bound; LOCAL_JAD_NOT_FOUND when it is missing. */
    private static byte[] readLocal(String path) throws IOException {
        if (!NativeFile.isFile(path)) {
            throw new InvalidJadException(InvalidJadException.LOCAL_JAD_NOT_FOUND, path);
        }
        InputStream in = SuiteFiles.openInput(path);
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream(1024);
            byte[] b = new byte[1024];
            for (int n = in.read(b); n >= 0; n = in.read(b)) {
                if (out.size() + n > Installer.MAX_DESCRIPTOR) {
                    throw new InvalidJadException(InvalidJadException.INVALID_VALUE,
                        "descriptor larger than " + Installer.MAX_DESCRIPTOR + " bytes");
                }
                out.write(b, 0, n);
            }
            return out.toByteArray();
        } finally {
            SuiteFiles.closeQuietly(in);
        }
    }
}
