/*
 * Fixtures of the settings screens: an installed suite laid down in the selector as the
 * installer's commit leaves it, a display set up outside the in-VM suite (for the crash
 * run), and three root certificates of our own (self-signed P-256 roots "rootA", "rootB"
 * "rootC", and "rootD" whose key usage is server authentication only, made with the openssl
 * tool) that tests place in the device directory and map
 * to domains through "dommap.utf".
 */
package com.zelk.vmtests;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.OutputStream;

import com.zelk.ams.CertificateStore;
import com.zelk.ams.InstalledSuite;
import com.zelk.ams.MIDletMap;
import com.zelk.ams.SecurityService;
import com.zelk.ams.SelectorNode;
import com.zelk.ams.SelectorStream;
import com.zelk.ams.SuiteFiles;
import com.zelk.io.Base64Codec;
import com.zelk.io.NativeFile;
import com.zelk.midp.MIDPToolkit;
import com.zelk.midp.VizEdaMidpToolkit;
import com.zelk.system.AttributeList;
import com.zelk.system.TaskRequestBroker;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.LcduiAccess;

final class SettingsFixture {
    /** The DER bytes of the three roots, in Base64. */
    static final String[] ROOTS = {
        // rootA
        "MIIBvDCCAWOgAwIBAgIUMlOEoRZeem3bsJSQlHC/tz1XtI0wCgYIKoZIzj0EAwIwMzELMAkGA1UEBhMCRkkxFDASBgNVBAoM"
            + "C1plbGsgUm9vdCBBMQ4wDAYDVQQDDAVyb290QTAgFw0yNjEyMTQyMzUyNTdaGA8yMTI2MTEyMDIzNTI1N1owMzELMAkGA1UE"
            + "BhMCRkkxFDASBgNVBAoMC1plbGsgUm9vdCBBMQ4wDAYDVQQDDAVyb290QTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABNZL"
            + "cx6A70bb6uZwyEg47EY7jSGqa6feP3RgiqRXQazj2HCi/TgjGZiYXAJAkSB0UOchkTH3mqjKBS/uXwD0KeGjUzBRMB0GA1Ud"
            + "DgQWBBQbRURROV5+cAqul3/YIJ1bUYgPJDAfBgNVHSMEGDAWgBQbRURROV5+cAqul3/YIJ1bUYgPJDAPBgNVHRMBAf8EBTAD"
            + "AQH/MAoGCCqGSM49BAMCA0cAMEQCIDLvBB91hpXEO0+gYInQ2FaqM2IvrqaL7ypTKhdg3eacAiArkXNsfTYGLG1nFhYFcFlq"
            + "TpbsuaA0AvIq9sPvAGXTWw==",
        // rootB
        "MIIBvTCCAWOgAwIBAgIUftnhMmtrt5sI0iyZe7KPXd/wFQowCgYIKoZIzj0EAwIwMzELMAkGA1UEBhMCRkkxFDASBgNVBAoM"
            + "C1plbGsgUm9vdCBCMQ4wDAYDVQQDDAVyb290QjAgFw0yNjEyMTQyMzUyNThaGA8yMTI2MTEyMDIzNTI1OFowMzELMAkGA1UE"
            + "BhMCRkkxFDASBgNVBAoMC1plbGsgUm9vdCBCMQ4wDAYDVQQDDAVyb290QjBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABCYj"
            + "v5W2l+gNYYDWHHcRfbuA3usY9eyFGiY8L4xprUTNcgaNflL+X/aefjSC8IzwXpqfS0iP7BUt+VFeYpkgGeqjUzBRMB0GA1Ud"
            + "DgQWBBQ9bcf7wBelEGCD8FNXyuopTwHOejAfBgNVHSMEGDAWgBQ9bcf7wBelEGCD8FNXyuopTwHOejAPBgNVHRMBAf8EBTAD"
            + "AQH/MAoGCCqGSM49BAMCA0gAMEUCIDjhzd48/7KHUCEPxPjf69iSo/8D01CCWBpntYb/9f1EAiEApxKjuceRcd3e5D58WhSV"
            + "6eSKLabjc68CEXdJPhg8Tvs=",
        // rootC
        "MIIBvTCCAWOgAwIBAgIUalCOuReCjiTAyKcCwEeOUHO1CX4wCgYIKoZIzj0EAwIwMzELMAkGA1UEBhMCRkkxFDASBgNVBAoM"
            + "C1plbGsgUm9vdCBDMQ4wDAYDVQQDDAVyb290QzAgFw0yNjEyMTQyMzUyNThaGA8yMTI2MTEyMDIzNTI1OFowMzELMAkGA1UE"
            + "BhMCRkkxFDASBgNVBAoMC1plbGsgUm9vdCBDMQ4wDAYDVQQDDAVyb290QzBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABAh9"
            + "2mOIhCF3LQN0z+RxmHpcgUfhYcn56BJ0XjVceqT6YXnPQ1Ws3gXB9I2m3Ll9jl/5OkU7QJK/zCHkxANSdIajUzBRMB0GA1Ud"
            + "DgQWBBSwRE7hXCiQIIyReKh20hXKFVCyzzAfBgNVHSMEGDAWgBSwRE7hXCiQIIyReKh20hXKFVCyzzAPBgNVHRMBAf8EBTAD"
            + "AQH/MAoGCCqGSM49BAMCA0gAMEUCIBuMWHu2+rBJ0QZyV+XvfdZd8Cr2j4mgIyr2S2KEOWj3AiEAor0RQfypAvSlnVGPKPyy"
            + "A8MzSiTckZ4fYo5Pd4lYK10=",
        // rootD, whose extended key usage is server authentication only
        "MIIB0jCCAXigAwIBAgIUeIBmxQC91LN8lgoZhRT9A5y6I+YwCgYIKoZIzj0EAwIwMzELMAkGA1UEBhMCRkkxFDASBgNVBAoM"
            + "C1plbGsgUm9vdCBEMQ4wDAYDVQQDDAVyb290RDAgFw0yNjEyMTQyMzU4MzNaGA8yMTI2MTEyMDIzNTgzM1owMzELMAkGA1UE"
            + "BhMCRkkxFDASBgNVBAoMC1plbGsgUm9vdCBEMQ4wDAYDVQQDDAVyb290RDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABH8F"
            + "wzP0pqAc2k1+VWOdVm/reBD1UEDL8/eiOAIUVslX+5FWbJbL1j4wcT8J3G8g4jwQa4/+cahYefOLZUPFdlyjaDBmMB0GA1Ud"
            + "DgQWBBSjlMEbRYF/kxK0X2S3/SZQDHWWuzAfBgNVHSMEGDAWgBSjlMEbRYF/kxK0X2S3/SZQDHWWuzAPBgNVHRMBAf8EBTAD"
            + "AQH/MBMGA1UdJQQMMAoGCCsGAQUFBwMBMAoGCCqGSM49BAMCA0gAMEUCIQCgy+CHY/yYOgvJSECKQBi6oKND8Ihw/fNYLuyP"
            + "7tf4+wIgVXOXeHc5t2O7FmkgEY9bZq47CvmgtFDSBF/8h9BLxGI=",
    };
    /** The roots' file names. */
    static final String[] ROOT_FILES = {"zelkRootA.cer", "zelkRootB.cer", "zelkRootC.cer", "zelkRootD.cer"};
    /**
     * The directories of root files below "File.rootdir", in the store's reading order: the
     * manager's three, then the platform's stores "Root" and "My" (the folders of the device's
     * "\Windows\certs\", which is below the root directory of these runs).
     */
    static final String[] DIRS = {"certs/SIM/WIM/trustedCertificates/", "certs/SIM/DF/trustedCertificates/",
        "certs/DEVICE/", "certs/Root/", "certs/My/"};
    /** Index of the device directory in DIRS. */
    static final int DEVICE = 2;
    /** Indexes of the platform stores in DIRS. */
    static final int PLATFORM_ROOT = 3;
    static final int PLATFORM_MY = 4;

    /** No instances. */
    private SettingsFixture() {
    }

    /**
     * Adds a suite to the selector's top folder as the installer's commit does (archive and
     * attributes first, then the entry saved), in domain with the stored permission letters.
     */
    static InstalledSuite install(String name, String domain, String permissions, String groups) throws IOException {
        String storage = SelectorStream.newStorageName();
        String prefix = SuiteFiles.suiteStoragePath(storage);
        OutputStream o = SuiteFiles.openOutput(prefix + "suite.jar");
        o.write(new byte[] {'P', 'K', 5, 6});
        o.close();
        AttributeList attrs = new AttributeList();
        attrs.add("MIDlet-Name", name);
        attrs.add("MIDlet-Vendor", "Settings");
        InstalledSuite.writeAttributes(prefix, attrs);
        SelectorNode s = new SelectorNode(SelectorNode.SUITE, name);
        s.realName = name;
        s.vendor = "Settings";
        s.storageName = storage;
        s.installTime = 1;
        s.domain = domain;
        s.permissions = permissions;
        s.fgPermissions = groups;
        SelectorNode m = new SelectorNode(SelectorNode.MIDLET, name + "1");
        m.className = "x." + name;
        SelectorStream.appendChild(m, s);
        SelectorStream.appendChild(s, SelectorStream.root);
        SelectorStream.save(SelectorStream.root);
        return new InstalledSuite(s, null);
    }

    /** A display of our own, active and in the foreground, for a start class outside the suite. */
    static Display standaloneDisplay(String name) {
        if (MIDPToolkit.getToolkit() == null) {
            new VizEdaMidpToolkit();
        }
        TaskRequestBroker.getInstance().startWorker();
        MIDletMap.setCurrentMidletMap(new MIDletMap(false));
        Display d = LcduiAccess.initDisplay(name, null);
        MIDletMap.currentMidletMap().display = d;
        LcduiAccess.clearDisplayFlag(d);
        LcduiAccess.setDisplayActive(d, true);
        LcduiAccess.switchForeground(null, d);
        return d;
    }

    /** The DER bytes of root i. */
    static byte[] root(int i) throws IOException {
        return Base64Codec.decode(ROOTS[i]);
    }

    /** A directory of root files (an index of DIRS). */
    static String dir(int d) {
        String base = System.getProperty("File.rootdir");
        return (base == null ? "/" : base) + DIRS[d];
    }

    /** Makes every missing folder of a path that ends with "/". */
    static void makeFolders(String path) throws IOException {
        for (int at = path.indexOf('/', 1); at > 0; at = path.indexOf('/', at + 1)) {
            if (NativeFile.getType(path.substring(0, at)) == -1) {
                NativeFile.mkdir(path.substring(0, at));
            }
        }
    }

    /**
     * Places the three roots A, B, C in the device directory and maps each to its domain (null
     * leaves it unmapped); the stores are built again on their next use.
     */
    static void placeRoots(String[] domains) throws IOException {
        removeRoots();
        String[] map = new String[domains.length];
        for (int i = 0; i < domains.length; i++) {
            placeRoot(i, DEVICE);
            map[i] = domains[i];
        }
        mapRoots(map);
    }

    /** Writes root i into directory d. */
    static void placeRoot(int i, int d) throws IOException {
        makeFolders(dir(d));
        OutputStream o = SuiteFiles.openOutput(dir(d) + ROOT_FILES[i]);
        o.write(root(i));
        o.close();
    }

    /** Writes "dommap.utf": root i to domains[i] (null: no entry); the stores are built again. */
    static void mapRoots(String[] domains) throws IOException {
        String security = SecurityService.securityRoot();
        makeFolders(security);
        ByteArrayOutputStream map = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(map);
        for (int i = 0; i < domains.length; i++) {
            if (domains[i] != null) {
                out.writeUTF(CertificateStore.hash(root(i)));
                out.writeUTF(domains[i]);
            }
        }
        OutputStream o = SuiteFiles.openOutput(security + SecurityService.DOMAIN_MAP_FILE);
        o.write(map.toByteArray());
        o.close();
        CertificateStore.reset();
    }

    /** Takes the roots, the domain map and "certs.dat" away again. */
    static void removeRoots() throws IOException {
        for (int i = 0; i < ROOT_FILES.length; i++) {
            for (int d = 0; d < DIRS.length; d++) {
                SuiteFiles.delete(dir(d) + ROOT_FILES[i]);
            }
        }
        SuiteFiles.delete(SecurityService.securityRoot() + SecurityService.DOMAIN_MAP_FILE);
        SuiteFiles.delete(SecurityService.securityRoot() + CertificateStore.FLAGS_FILE);
        CertificateStore.reset();
    }
}
