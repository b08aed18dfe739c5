/*
 * One install: what the caller asked for, and everything the installer learns on the way
 * (state, attributes, signer, domain, permissions, storage name). A request is run once; a
 * warning stops it, and running it again continues after the warning.
 */
package com.zelk.ams;

public class InstallRequest {
    /**
     * The install's states, in the usual order START, DOWNLOAD_JAD, CHECK_DESCRIPTOR,
     * DESCRIPTOR_CHECKED, SAME_SITE, SHOW_DESCRIPTOR, CHOOSE_DESTINATION, DOMAIN, PERMISSIONS,
     * CONFIRM, STORAGE, STORAGE_CHECKED, DOWNLOAD_JAR, VERIFY_JAR, MANIFEST, PUSH, COMPILE,
     * COMMIT, DONE; a JAR-only install reads its manifest (DOWNLOAD_JAR_ONLY, READ_MANIFEST)
     * instead of the JAD and skips the JAR's download, check and manifest. The numbers keep
     * their values (16 and 20 to 22 are none).
     */
    public static final int STATE_CANCELLED = -1;
    public static final int STATE_START = 0;
    public static final int STATE_DOWNLOAD_JAD = 1;
    public static final int STATE_SHOW_DESCRIPTOR = 2;
    public static final int STATE_DOWNLOAD_JAR_ONLY = 3;
    public static final int STATE_READ_MANIFEST = 4;
    public static final int STATE_CHECK_DESCRIPTOR = 5;
    public static final int STATE_DESCRIPTOR_CHECKED = 6;
    public static final int STATE_SAME_SITE = 7;
    public static final int STATE_DOMAIN = 8;
    public static final int STATE_CONFIRM = 9;
    public static final int STATE_PERMISSIONS = 10;
    public static final int STATE_STORAGE = 11;
    public static final int STATE_STORAGE_CHECKED = 12;
    public static final int STATE_DOWNLOAD_JAR = 13;
    public static final int STATE_VERIFY_JAR = 14;
    public static final int STATE_MANIFEST = 15;
    public static final int STATE_PUSH = 17;
    public static final int STATE_COMPILE = 18;
    public static final int STATE_COMMIT = 19;
    public static final int STATE_CHOOSE_DESTINATION = 24;
    public static final int STATE_DONE = 25;

    /** Origins: who asked. */
    public static final int ORIGIN_COMMAND = 1;
    public static final int ORIGIN_BROWSER = 2;
    public static final int ORIGIN_LOCAL_FILE = 4;
    public static final int ORIGIN_UPDATE = 8;
    public static final int ORIGIN_PREINSTALL = 0x10;
    public static final int ORIGIN_TEST_RUNNER = 0x20;
    public static final int ORIGIN_NO_REPORT = 0x100;
    public static final int ORIGIN_TASK_MANAGER = 0x800;

    public int origin;
    public String originalJadUrl;
    public int state;
    public boolean cancelled;
    public boolean committing;
    public InvalidJadException pendingWarning;
    public String url;
    public String previousJadUrl;
    public String jarUrl;
    public boolean silent;
    public byte[] descriptor;
    public String jadCharset;
    public DescriptorAttributes attributes;
    public String userName;
    public String password;
    public String displayName;
    public String storageName;
    public String signerInfo;
    public StringBuffer signerText;
    /** The verified signer certificate (its public key checks the JAR). */
    public X509Certificate signerKey;
    public String signerSubject;
    public String signerIssuer;
    public String signerSerial;
    public String rootSubject;
    public String rootKeyHash;
    public String rootCertHash;
    public String signingInfo;
    public boolean signed;
    public String domain;
    public DomainPermissions permissions;
    public String permissionText;
    public String tempJarPath;
    public boolean jarOnly;
    public int jarSize;
    public InstallCallbacks callbacks;
    public SelectorNode existingSuite;
    public boolean hidden;
    public InstallNotifier cancelReport;
    /** The outcome's report, queued in the advance record's place and not yet tried. */
    InstallNotifier keptReport;
    public SelectorNode folder;
    public boolean sameOrigin;
    public boolean measureMemory;
    public boolean keepJar;
    /** The classes the suite uses that the runtime does not have (the compile found), or null. */
    public String missingClasses;
    /** The classes of a system package the suite brings and the runtime refused, or null. */
    public String refusedSystemClasses;
    public SelectorNode suiteNode;
    /** The attributes recorded for the installed suite this request replaces, or null. */
    public DescriptorAttributes existingAttributes;
    /** Whether state 10 already asked its permission question. */
    boolean permissionsAsked;

    /** A request for url (JAD or JAR, a "file:///" URL or an HTTP URL). */
    public InstallRequest(String url, boolean silent, int origin) {
        this.url = url;
        displayName = url;
        if (url != null) {
            int slash = url.lastIndexOf('/');
            if (slash >= 0 && slash < url.length() - 1) {
                displayName = url.substring(slash + 1);
            }
        }
        this.silent = silent;
        this.origin = origin;
        tempJarPath = Installer.tempPath();
        jarSize = -1;
    }

    /** Performs the step of the current state itself; false leaves it to the installer. */
    public boolean performStep() throws java.io.IOException {
        return false;
    }

    /** The retries a queued report of status gets: one for a deletion, nine otherwise. */
    public int reportRetries(String status) {
        return status.startsWith(InstallNotifier.statusText(InstallNotifier.DELETION_NOTIFICATION)) ? 1 : 9;
    }

    /** Posts one status report to url; see InstallNotifier.post. */
    public boolean sendStatus(String url, String status, String key) {
        return InstallNotifier.post(url, reportRetries(status), status, key);
    }
}
