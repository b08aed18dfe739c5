/*
 * Installs one MIDlet suite at a time: a request moves through numbered states (descriptor,
 * checks, destination, domain, permissions, confirmation, storage, JAR, signature, manifest,
 * push, compile, commit). A step may stop the run with a warning for the caller to decide;
 * running the request again continues after it. Everything the user sees goes through the
 * request's InstallCallbacks. Downloads are in SuiteDownload, signatures in SuiteSignature.
 *
 * The commit stages the new suite under a storage name of its own (an update's record stores
 * copied there when they are kept), switches the selector entry in one save and only then
 * deletes the old files: a kill at any point leaves the old suite or the new one, and the
 * selector's clean load removes the files of the one it does not list.
 */
package com.zelk.ams;

import com.zelk.compiler.BytecodeCompiler;
import com.zelk.compiler.CodeSpaceError;
import com.zelk.compiler.CompileListener;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Vector;

import com.zelk.io.JarLookup;
import com.zelk.io.NativeFile;
import com.zelk.io.NullOutputStream;
import com.zelk.io.ZipArchiveReader;
import com.zelk.net.PlatformHooks;

public final class Installer {
    /** The recorded attribute that lists the classes a suite uses and the runtime lacks. */
    public static final String MISSING_CLASSES = "::Missing-Classes";
    /** The recorded attribute naming the classes of system packages a suite brings and the runtime refused. */
    public static final String REFUSED_SYSTEM_CLASSES = "::Refused-System-Classes";

    /** The name of the download and compile area in suite storage. */
    public static final String TEMP_NAME = "t.p";
    /** The largest JAD or manifest read, in bytes. */
    public static final int MAX_DESCRIPTOR = 64 * 1024;
    /** The largest MIDlet-Jar-Size and MIDlet-Data-Size accepted (they must fit storage anyway). */
    public static final int MAX_SIZE = 0x3FFFFFFF;
    /**
     * Print the stack trace of a failed connection or file: only in the manager's trace (the
     * property "com.zelk.ams.trace" is 1); the install's own message says what failed.
     */
    static boolean trace = Scheduler.traceSetting();

    private static Installer instance;

    /** The link of the download in progress (closed by cancel). */
    HttpLink connection;
    /** The stream of the download in progress (closed by cancel). */
    InputStream input;
    /** The callbacks of the current request. */
    InstallCallbacks callbacks;
    /** The request being run. */
    InstallRequest request;

    /** The single instance. */
    public static synchronized Installer getInstaller() {
        if (instance == null) {
            instance = new Installer();
        }
        return instance;
    }

    /** The temporary path in suite storage. */
    public static String tempPath() {
        return SuiteFiles.suiteStoragePath(TEMP_NAME);
    }

    /** The User-Agent text sent with downloads and reports. */
    public static String userAgent() {
        String p = System.getProperty("microedition.profiles");
        String c = System.getProperty("microedition.configuration");
        return "Zelk/1.0 Profile/" + (p == null ? "MIDP-2.0" : p) + " Configuration/" + (c == null ? "CLDC-1.1" : c);
    }

    /**
     * Runs the request until it is installed (true), cancelled or stopped by a warning
     * (false); failures are thrown as InvalidJadException or IOException.
     */
    public synchronized boolean runInstall(InstallRequest r) throws IOException {
        request = r;
        callbacks = r.callbacks;
        // a fresh device has no storage directory until the first install makes it
        SuiteFiles.makeBaseDirectory();
        try {
            while (r.state < InstallRequest.STATE_DONE) {
                r.pendingWarning = null;
                if (r.cancelled) {
                    r.state = InstallRequest.STATE_CANCELLED;
                }
                if (r.state == InstallRequest.STATE_CANCELLED) {
                    dropPushEntries();
                    cleanUp(r);
                    postStatus(InstallNotifier.USER_CANCELLED);
                    hook(PlatformHooks.CANCEL, PlatformHooks.CANCELLED_BY_USER);
                    return false;
                }
                if (!r.performStep()) {
                    stepDroppingPush(r);
                }
                if (r.pendingWarning != null) {
                    return false;
                }
            }
            hook(PlatformHooks.INSTALL, PlatformHooks.DONE);
            return true;
        } finally {
            connection = null;
            input = null;
        }
    }

    /**
     * Runs a step; a failure removes the push entries the install registered. A heap that
     * runs out in any step ends the install as reason 66 with what ran out, never the caller.
     */
    private void stepDroppingPush(InstallRequest r) throws IOException {
        try {
            step(r);
        } catch (IOException e) {
            dropPushEntries();
            throw e;
        } catch (RuntimeException e) {
            dropPushEntries();
            throw e;
        } catch (OutOfMemoryError e) {
            dropPushEntries();
            throw new InvalidJadException(InvalidJadException.COMPILE_OUT_OF_MEMORY, e.getMessage());
        }
    }

    /** Runs the installer's step of the request's state. */
    private void step(InstallRequest r) throws IOException {
        switch (r.state) {
            case InstallRequest.STATE_START:
                start(r);
                break;
            case InstallRequest.STATE_DOWNLOAD_JAD:
                downloadDescriptor(r);
                break;
            case InstallRequest.STATE_DOWNLOAD_JAR_ONLY:
                r.jarSize = SuiteDownload.downloadJarTo(this, r.url, r.tempJarPath, 0);
                r.state = InstallRequest.STATE_READ_MANIFEST;
                break;
            case InstallRequest.STATE_READ_MANIFEST:
                r.descriptor = readManifest(r, InstallNotifier.INVALID_JAR);
                r.state = InstallRequest.STATE_CHECK_DESCRIPTOR;
                break;
            case InstallRequest.STATE_CHECK_DESCRIPTOR:
                checkDescriptor(r);
                break;
            case InstallRequest.STATE_DESCRIPTOR_CHECKED:
                r.state = InstallRequest.STATE_SAME_SITE;
                break;
            case InstallRequest.STATE_SAME_SITE:
                r.state = InstallRequest.STATE_SHOW_DESCRIPTOR;
                sameSiteCheck(r);
                break;
            case InstallRequest.STATE_SHOW_DESCRIPTOR:
                r.state = InstallRequest.STATE_CHOOSE_DESTINATION;
                if (!r.jarOnly && !r.silent && callbacks != null) {
                    callbacks.showDescriptor(r.attributes);
                }
                break;
            case InstallRequest.STATE_CHOOSE_DESTINATION:
                r.state = InstallRequest.STATE_DOMAIN;
                chooseDestination(r);
                break;
            case InstallRequest.STATE_DOMAIN:
                SuiteSignature.assignDomain(this, r);
                r.state = InstallRequest.STATE_PERMISSIONS;
                break;
            case InstallRequest.STATE_PERMISSIONS:
                r.state = InstallRequest.STATE_CONFIRM;
                requestPermissions(r, false);
                break;
            case InstallRequest.STATE_CONFIRM:
                r.state = InstallRequest.STATE_STORAGE;
                if (!r.silent && callbacks != null) {
                    callbacks.confirmInstall(r);
                }
                break;
            case InstallRequest.STATE_STORAGE:
                storageCheck(r);
                break;
            case InstallRequest.STATE_STORAGE_CHECKED:
                r.state = r.jarOnly ? InstallRequest.STATE_PUSH : InstallRequest.STATE_DOWNLOAD_JAR;
                break;
            case InstallRequest.STATE_DOWNLOAD_JAR:
                SuiteDownload.downloadJarTo(this, r.jarUrl, r.tempJarPath, r.jarSize);
                r.state = InstallRequest.STATE_VERIFY_JAR;
                break;
            case InstallRequest.STATE_VERIFY_JAR:
                if (r.signed) {
                    SuiteSignature.verifyJar(this, r, r.tempJarPath, r.attributes.get("MIDlet-Jar-RSA-SHA1"));
                }
                r.state = InstallRequest.STATE_MANIFEST;
                break;
            case InstallRequest.STATE_MANIFEST:
                checkManifest(r);
                break;
            case InstallRequest.STATE_PUSH:
                r.state = InstallRequest.STATE_COMPILE;
                requestPermissions(r, true);
                break;
            case InstallRequest.STATE_COMPILE:
                if (r.measureMemory) {
                    measureCompileMemory(r);
                }
                compile(r, callbacks);
                r.state = InstallRequest.STATE_COMMIT;
                break;
            case InstallRequest.STATE_COMMIT:
                commit(r);
                break;
            default:
                r.state++;
                break;
        }
    }

    // ---- the steps ----

    /** State 0: the URL decides between a JAD and a JAR-only install. */
    private void start(InstallRequest r) throws IOException {
        if (r.url == null || r.url.length() == 0) {
            throw new InvalidJadException(InvalidJadException.INVALID_JAD_URL);
        }
        r.jarOnly = r.url.toLowerCase().endsWith(".jar");
        if (r.jarOnly && SuiteDownload.isLocal(r.url)) {
            String path = r.url.substring(8);
            long size = NativeFile.isFile(path) ? NativeFile.fileSize(path) : 0;
            if (size > SuiteFiles.availableSpace()) {
                postStatus(InstallNotifier.INSUFFICIENT_MEMORY);
                throw new InvalidJadException(InvalidJadException.INSUFFICIENT_STORAGE,
                    String.valueOf((size + 1023) / 1024));
            }
            if (r.jarUrl == null) {
                r.jarUrl = r.url;
            }
        }
        r.state = r.jarOnly ? InstallRequest.STATE_DOWNLOAD_JAR_ONLY : InstallRequest.STATE_DOWNLOAD_JAD;
    }

    /** State 1: the JAD into memory; a JAR served for it makes the install JAR-only. */
    private void downloadDescriptor(InstallRequest r) throws IOException {
        try {
            r.descriptor = SuiteDownload.downloadJad(this, r);
            r.state = InstallRequest.STATE_CHECK_DESCRIPTOR;
        } catch (InvalidJadException e) {
            if (e.reason == InvalidJadException.INVALID_JAD_TYPE && !r.url.toLowerCase().endsWith(".jad")
                && ("application/java".equals(e.extraData) || "application/java-archive".equals(e.extraData))) {
                r.jarOnly = true;
                r.state = InstallRequest.STATE_DOWNLOAD_JAR_ONLY;
                return;
            }
            throw e;
        }
    }

    /**
     * The manifest of the temporary JAR, at most MAX_DESCRIPTOR bytes, read while every entry
     * of the JAR is read back and checked: a JAR without a manifest, or with any entry that
     * does not read back as its directory claims, is damaged (report, reason 36).
     */
    private byte[] readManifest(InstallRequest r, int report) throws IOException {
        byte[] m;
        String damage = null;
        try {
            m = SuiteArchive.readAllEntries(r.tempJarPath, MAX_DESCRIPTOR);
        } catch (IOException e) {
            m = null;
            damage = e.getMessage();
        } catch (RuntimeException e) {
            m = null;
            damage = e.toString();
        }
        if (m == null || m.length > MAX_DESCRIPTOR) {
            postStatus(report);
            throw new InvalidJadException(InvalidJadException.CORRUPT_JAR, archiveDamage(m, damage));
        }
        return m;
    }

    /**
     * What is wrong with a JAR whose manifest the install cannot take, in words: no manifest,
     * a manifest that cannot be read (and why), one too large, or another entry that cannot be.
     */
    static String archiveDamage(byte[] manifest, String damage) {
        String name = "META-INF/MANIFEST.MF";
        if (damage == null) {
            return manifest == null ? "the JAR has no manifest (" + name + ")"
                : "its manifest " + name + " is larger than " + MAX_DESCRIPTOR + " bytes";
        }
        if (!damage.startsWith(name + ": ")) {
            return "an entry cannot be read: " + damage;
        }
        String why = damage.substring(name.length() + 2);
        return "its manifest " + name + " cannot be read: " + (why.equals("null") ? "damaged data" : why);
    }

    /** State 5: parse and check the descriptor (JAD, or manifest for a JAR-only install). */
    private void checkDescriptor(InstallRequest r) throws IOException {
        DescriptorAttributes a = new DescriptorAttributes(true);
        r.attributes = a;
        try {
            if (r.descriptor.length > MAX_DESCRIPTOR) {
                throw new InvalidJadException(InvalidJadException.INVALID_VALUE,
                    "descriptor larger than " + MAX_DESCRIPTOR + " bytes");
            }
            InputStream in = new ByteArrayInputStream(r.descriptor);
            if (r.jarOnly) {
                int code = a.parseManifest(in);
                if (code != 0) {
                    throw new InvalidJadException(code, a.problem());
                }
            } else {
                a.parseJad(in, r.jadCharset);
            }
        } catch (InvalidJadException e) {
            String name = a.get("MIDlet-Name");
            if (name != null) {
                r.displayName = name;
            }
            int reason = e.reason;
            postStatus(reason == InvalidJadException.MISSING_SUITE_NAME || reason == InvalidJadException.MISSING_VENDOR
                    || reason == InvalidJadException.MISSING_VERSION || reason == InvalidJadException.MISSING_MIDLET_1
                    ? InstallNotifier.MISSING_ATTRIBUTE : InstallNotifier.INVALID_DESCRIPTOR);
            throw e;
        } catch (IOException e) {
            // an unknown charset or a broken encoding is a broken descriptor
            postStatus(InstallNotifier.INVALID_DESCRIPTOR);
            throw new InvalidJadException(InvalidJadException.INVALID_VALUE, e.getMessage());
        }
        r.displayName = a.get("MIDlet-Name");
        String vendor = a.get("MIDlet-Vendor");
        String version = a.get("MIDlet-Version");
        checkEnvironment(r);
        if (r.jarOnly) {
            // The JAR is here already, and a JAR-only install has no manifest step of its own.
            checkMidlets(r);
        }
        r.existingSuite = SelectorStream.findSuiteByVendorAndName(vendor, r.displayName);
        if (r.existingSuite != null) {
            r.storageName = r.existingSuite.storageName;
            r.existingAttributes = new DescriptorAttributes(false);
            try {
                r.existingAttributes.readBinary(SuiteFiles.suiteStoragePath(r.storageName) + "suite.utf");
            } catch (IOException e) {
                // a suite without readable attributes compares as unsigned and from nowhere
            }
        } else {
            r.storageName = SelectorStream.newStorageName();
        }
        if (!r.jarOnly) {
            r.jarSize = parseSize(r, "MIDlet-Jar-Size", InvalidJadException.MISSING_JAR_SIZE);
            String jarUrl = a.get("MIDlet-Jar-URL");
            if (jarUrl == null || jarUrl.length() == 0) {
                postStatus(InstallNotifier.MISSING_ATTRIBUTE);
                throw new InvalidJadException(InvalidJadException.MISSING_JAR_URL, ".jad");
            }
            jarUrl = cleanJarUrl(jarUrl);
            a.put("MIDlet-Jar-URL", jarUrl);
            resolveJarUrl(r, jarUrl);
        }
        String notify = a.get("MIDlet-Install-Notify");
        if (notify != null) {
            if (notify.length() > 256) {
                postStatus(InstallNotifier.NOTIFY_TOO_LONG);
                throw new InvalidJadException(InvalidJadException.INSTALL_NOTIFY_TOO_LONG);
            }
            if (InstallNotifier.isReportUrl(notify)) {
                r.cancelReport = InstallNotifier.queueReport(notify, null, 1,
                    InstallNotifier.statusText(InstallNotifier.USER_CANCELLED));
            }
        }
        String delete = a.get("MIDlet-Delete-Notify");
        if (delete != null && delete.length() > 256) {
            postStatus(InstallNotifier.NOTIFY_TOO_LONG);
            throw new InvalidJadException(InvalidJadException.DELETE_NOTIFY_TOO_LONG);
        }
        try {
            DescriptorAttributes.checkVersion(version);
            // Only the JAD makes a suite signed: a manifest's signature attributes are never
            // checked, so they must never count.
            r.signed = !r.jarOnly && a.get("MIDlet-Jar-RSA-SHA1") != null;
            if (!r.signed && r.existingSuite != null && isVerifiedSigned(r.existingAttributes)) {
                postStatus(InstallNotifier.AUTHORIZATION_FAILURE);
                throw new InvalidJadException(InvalidJadException.UNSIGNED_REPLACES_SIGNED);
            }
            r.state = InstallRequest.STATE_DESCRIPTOR_CHECKED;
            if (r.existingSuite == null) {
                return;
            }
            DescriptorAttributes old = r.existingAttributes;
            r.previousJadUrl = old.get("MIDlet-Jad-URL");
            String newJad = r.originalJadUrl != null ? r.originalJadUrl : r.url;
            String oldSig = old.get("MIDlet-Jar-RSA-SHA1");
            r.sameOrigin = (oldSig != null && oldSig.equals(a.get("MIDlet-Jar-RSA-SHA1")))
                || sameLocation(r.previousJadUrl, newJad) || sameLocation(old.get("MIDlet-Jar-URL"), r.jarUrl);
            int cmp = DescriptorAttributes.compareVersions(version, old.get("MIDlet-Version"));
            if (!r.silent) {
                int warning = cmp < 0 ? InvalidJadException.OLD_VERSION
                    : cmp > 0 ? InvalidJadException.NEW_VERSION : InvalidJadException.ALREADY_INSTALLED;
                r.pendingWarning = new InvalidJadException(warning, old.get("MIDlet-Version"), version);
            }
        } catch (NumberFormatException e) {
            postStatus(InstallNotifier.BAD_ATTRIBUTE);
            throw new InvalidJadException(InvalidJadException.INVALID_VERSION);
        }
    }

    /** Whether recorded attributes say the installer verified the suite's signature. */
    static boolean isVerifiedSigned(DescriptorAttributes recorded) {
        return recorded != null && recorded.get("::Signer") != null;
    }

    /** Runtime-Execution-Environment, when present, must be "MIDP.CLDC" (report 8, reason 98). */
    private void checkEnvironment(InstallRequest r) throws IOException {
        String env = r.attributes.get("Runtime-Execution-Environment");
        if (env != null && !env.equals("MIDP.CLDC")) {
            postStatus(InstallNotifier.INCOMPATIBLE);
            throw new InvalidJadException(InvalidJadException.UNSUPPORTED_ENVIRONMENT);
        }
    }

    /** A size attribute: present (else report 26 and missing), a non-negative capped integer (else 29). */
    private int parseSize(InstallRequest r, String name, int missing) throws IOException {
        String v = r.attributes.get(name);
        if (v == null || v.length() == 0) {
            postStatus(InstallNotifier.MISSING_ATTRIBUTE);
            throw new InvalidJadException(missing, ".jad");
        }
        int n;
        try {
            n = Integer.parseInt(v.trim());
        } catch (NumberFormatException e) {
            n = -1;
        }
        if (n < 0 || n > MAX_SIZE) {
            postStatus(InstallNotifier.BAD_ATTRIBUTE);
            throw new InvalidJadException(InvalidJadException.INVALID_VALUE, r.attributes.where(name));
        }
        return n;
    }

    /** MIDlet-Jar-URL without leading and trailing "%20" and with spaces as "%20". */
    public static String cleanJarUrl(String u) {
        while (u.startsWith("%20")) {
            u = u.substring(3);
        }
        while (u.endsWith("%20")) {
            u = u.substring(0, u.length() - 3);
        }
        StringBuffer b = new StringBuffer(u.length() + 8);
        for (int i = 0; i < u.length(); i++) {
            char c = u.charAt(i);
            if (c == ' ') {
                b.append("%20");
            } else {
                b.append(c);
            }
        }
        return b.toString();
    }

    /**
     * jarUrl from MIDlet-Jar-URL, resolved against the JAD's URL. A local JAR is taken only
     * for a local JAD: a JAD from a server must not read the device's files.
     */
    private void resolveJarUrl(InstallRequest r, String jarAttr) throws IOException {
        if (r.jarUrl == null) {
            String base = r.originalJadUrl != null ? r.originalJadUrl : r.url;
            r.jarUrl = SuiteDownload.resolve(base, jarAttr);
            if (r.jarUrl == null) {
                postStatus(InstallNotifier.INVALID_JAR);
                throw new InvalidJadException(InvalidJadException.JAR_SERVER_NOT_FOUND, jarAttr);
            }
        }
        String jadUrl = r.originalJadUrl != null ? r.originalJadUrl : r.url;
        if (SuiteDownload.isLocal(r.jarUrl) && !SuiteDownload.isLocal(jadUrl)) {
            postStatus(InstallNotifier.INVALID_JAR);
            throw new InvalidJadException(InvalidJadException.JAR_SERVER_NOT_FOUND, r.jarUrl);
        }
    }

    /** Whether two URLs have equal schemes, hosts and paths ignoring case (absent = equal). */
    static boolean sameLocation(String a, String b) {
        if (a == null || b == null) {
            return false;
        }
        String[] pa = SuiteDownload.splitUrl(a);
        String[] pb = SuiteDownload.splitUrl(b);
        for (int i = 0; i < 3; i++) {
            String x = pa[i] == null ? "" : pa[i].toLowerCase();
            String y = pb[i] == null ? "" : pb[i].toLowerCase();
            if (!x.equals(y)) {
                return false;
            }
        }
        return true;
    }

    /** State 7: an update must come from the previous JAD's site (warning 34). */
    private void sameSiteCheck(InstallRequest r) {
        if (r.previousJadUrl == null || r.silent) {
            return;
        }
        String now = r.originalJadUrl != null ? r.originalJadUrl : r.url;
        if (!sameSite(r.previousJadUrl, now)) {
            r.pendingWarning = new InvalidJadException(InvalidJadException.SUITE_NOT_FROM_SAME_SITE,
                r.previousJadUrl == null ? "none" : r.previousJadUrl);
        }
    }

    /**
     * Whether now is at the site of previous: both hosts without a domain, or the new domain
     * equal to the previous one or ending with "." and it ("evil.example.com" is not
     * "example.com.evil.net").
     */
    public static boolean sameSite(String previous, String now) {
        String d1 = SuiteDownload.domainOf(SuiteDownload.splitUrl(previous)[1]);
        String d2 = SuiteDownload.domainOf(SuiteDownload.splitUrl(now)[1]);
        if (d1 == null || d2 == null) {
            return d1 == null && d2 == null;
        }
        d1 = d1.toLowerCase();
        d2 = d2.toLowerCase();
        return d2.equals(d1) || d2.endsWith("." + d1);
    }

    /** State 24: the folder of an update, the root for silent installs, else the user's choice. */
    private void chooseDestination(InstallRequest r) {
        SelectorNode f;
        if (r.existingSuite != null && r.existingSuite.parent != null) {
            f = r.existingSuite.parent;
        } else if (callbacks == null || r.silent) {
            f = SelectorStream.root;
        } else {
            f = callbacks.chooseFolder();
        }
        if (f == null) {
            cancel();
            return;
        }
        r.tempJarPath = tempPath();
        r.folder = f;
    }

    /**
     * States 10 and 17: the levels the descriptor asks for. A required permission the domain
     * never grants is reason 58; one the user must decide is warning 60 unless silent.
     */
    private void requestPermissions(InstallRequest r, boolean finalPass) throws IOException {
        DescriptorAttributes a = r.attributes;
        StringBuffer question = new StringBuffer();
        // A signed suite's levels are decided again from the verified manifest at state 17.
        boolean fresh = !finalPass || r.permissions == null || r.signed;
        if (a.get("MIDlet-Permissions") == null && !finalPass) {
            return;
        }
        if (fresh) {
            String forced = SecurityDomain.forcedDomain();
            if (forced != null) {
                r.domain = forced;
            }
            DomainPermissions p = new DomainPermissions(r.domain, null, null);
            if (!walkPermissions(r, p, a.get("MIDlet-Permissions"), true, question)
                || !walkPermissions(r, p, a.get("MIDlet-Permissions-Opt"), false, question)) {
                return;
            }
            r.permissions = p;
            r.permissionText = r.signed ? p.finishRequests() : p.permissionLetters();
        }
        if (finalPass) {
            registerPush(r);
            r.state = InstallRequest.STATE_COMPILE;
            if (r.permissionsAsked) {
                return;
            }
        }
        if (question.length() > 0 && !r.silent) {
            r.permissionsAsked = true;
            r.pendingWarning = new InvalidJadException(InvalidJadException.CONFIRM_PERMISSIONS,
                AmsTexts.text(85, new String[] {question.toString()}));
        }
    }

    /** Requests each listed permission; a required one never granted throws reason 58. */
    private boolean walkPermissions(InstallRequest r, DomainPermissions p, String list, boolean required,
            StringBuffer question) throws IOException {
        if (list == null) {
            return true;
        }
        String[] names = DescriptorAttributes.splitList(list);
        for (int i = 0; i < names.length; i++) {
            String name = names[i];
            if (name.length() == 0) {
                continue;
            }
            int answer = p.requestPermission(name);
            if (answer == PermissionTable.ANSWER_DENIED) {
                if (required) {
                    postStatus(InstallNotifier.AUTHORIZATION_FAILURE);
                    throw new InvalidJadException(InvalidJadException.PERMISSION_DENIED, name);
                }
            } else if (answer == PermissionTable.ANSWER_ASK_USER) {
                String label = PermissionTable.shortName(name);
                if (label == null) {
                    label = name;
                }
                if (question.toString().indexOf(label) < 0) {
                    question.append(label).append('\n');
                }
            }
        }
        return true;
    }

    /** The suite whose push entries this install registered and has not settled, or null. */
    private String pushPending;

    /**
     * The push state: every "MIDlet-Push-n" attribute (connection, MIDlet class, filter) must
     * name one of the suite's MIDlets and register; a new suite's entries are registered now
     * and armed by the commit, an update's are checked now and registered again under the
     * new storage name by the commit. Any failure is report 11, reason 50.
     */
    private void registerPush(InstallRequest r) throws IOException {
        String[][] entries = pushAttributes(r.attributes);
        boolean fresh = r.existingSuite == null;
        int flags = PermissionTable.classifyDomain(r.domain) >= PermissionTable.DOMAIN_TRUSTED ? 1 : 0;
        for (int i = 0; i < entries.length; i++) {
            String[] e = entries[i];
            try {
                if (e == null || !declaresMidlet(r.attributes, e[1])) {
                    throw new IllegalArgumentException();
                }
                if (fresh) {
                    pushPending = r.storageName;
                    PushRegistryImpl.addEntry(e[0], e[2], e[1], r.storageName, flags, false);
                } else {
                    PushRegistryImpl.checkConnectionAndFilter(e[0], e[2]);
                }
            } catch (IOException x) {
                failPush(r, i);
            } catch (IllegalArgumentException x) {
                failPush(r, i);
            } catch (SecurityException x) {
                failPush(r, i);
            }
        }
    }

    /** A push attribute that cannot be registered: what this install added goes, report 11. */
    private void failPush(InstallRequest r, int index) throws IOException {
        dropPushEntries();
        postStatus(InstallNotifier.PUSH_FAILURE);
        throw new InvalidJadException(InvalidJadException.PUSH_PROTOCOL_FAILURE,
            r.attributes.get("MIDlet-Push-" + (index + 1)));
    }

    /** Removes the entries of an install that did not commit. */
    private void dropPushEntries() {
        if (pushPending != null) {
            PushRegistryImpl.settleSuiteEntries(pushPending, false);
            pushPending = null;
        }
    }

    /**
     * After the commit: a new suite's entries are armed; an update's old entries go and the
     * new attributes register under the new storage name (one that another suite took
     * meanwhile is left out).
     */
    private void commitPush(InstallRequest r, String oldName, String name) {
        if (oldName != null) {
            PushRegistryImpl.markSuiteEntries(oldName, false);
            String[][] entries = pushAttributes(r.attributes);
            int flags = PermissionTable.classifyDomain(r.domain) >= PermissionTable.DOMAIN_TRUSTED ? 1 : 0;
            for (int i = 0; i < entries.length; i++) {
                try {
                    if (entries[i] != null) {
                        PushRegistryImpl.addEntry(entries[i][0], entries[i][2], entries[i][1], name, flags, false);
                    }
                } catch (IOException e) {
                    // kept by another suite
                } catch (RuntimeException e) {
                    // checked at the push state
                }
            }
        }
        PushRegistryImpl.settleSuiteEntries(name, true);
        pushPending = null;
    }

    /** {connection, MIDlet class, filter} of each "MIDlet-Push-n" in order; null for a malformed one. */
    static String[][] pushAttributes(DescriptorAttributes a) {
        int n = 0;
        while (a.get("MIDlet-Push-" + (n + 1)) != null) {
            n++;
        }
        String[][] out = new String[n][];
        for (int i = 0; i < n; i++) {
            String value = a.get("MIDlet-Push-" + (i + 1));
            int first = value.indexOf(',');
            int second = first < 0 ? -1 : value.indexOf(',', first + 1);
            if (second < 0 || value.indexOf(',', second + 1) >= 0) {
                continue;
            }
            out[i] = new String[] {value.substring(0, first).trim(), value.substring(first + 1, second).trim(),
                value.substring(second + 1).trim()};
        }
        return out;
    }

    /** Whether a "MIDlet-n" attribute names the class. */
    private static boolean declaresMidlet(DescriptorAttributes a, String className) {
        for (int n = 1; a.get("MIDlet-" + n) != null; n++) {
            String[] parts = Main.splitList(a.get("MIDlet-" + n), 3);
            if (className.equals(parts[2])) {
                return true;
            }
        }
        return false;
    }

    /** State 11: descriptor, JAR and data must fit the free space (64-bit sums). */
    private void storageCheck(InstallRequest r) throws IOException {
        long data = 0;
        if (r.attributes.get("MIDlet-Data-Size") != null) {
            data = parseSize(r, "MIDlet-Data-Size", InvalidJadException.INVALID_VALUE);
        }
        long needed = 2L * r.descriptor.length + (r.jarOnly ? 0 : (long) r.jarSize) + data;
        if (needed > SuiteFiles.availableSpace()) {
            postStatus(InstallNotifier.INSUFFICIENT_MEMORY);
            throw new InvalidJadException(InvalidJadException.INSUFFICIENT_STORAGE,
                String.valueOf((needed + 1023) / 1024));
        }
        String confirm = r.attributes.get("MIDlet-Install-Confirm");
        r.state = InstallRequest.STATE_STORAGE_CHECKED;
        if (confirm != null && !r.silent) {
            r.pendingWarning = new InvalidJadException(InvalidJadException.CONFIRM_INSTALL, confirm);
        }
    }

    /** The attributes a signed suite takes from its verified manifest only. */
    private static final String[] MANIFEST_ONLY_WHEN_SIGNED = {
        "MIDlet-Permissions", "MIDlet-Permissions-Opt", "MIDlet-Install-Notify", "MIDlet-Delete-Notify",
        "MIDlet-Data-Size",
    };

    /** State 15: merge the manifest into the JAD's attributes and check it. */
    private void checkManifest(InstallRequest r) throws IOException {
        byte[] manifest = readManifest(r, InstallNotifier.BAD_JAR_CONTENT);
        DescriptorAttributes a = r.attributes;
        DescriptorAttributes own = null;
        if (r.signed) {
            own = new DescriptorAttributes(false);
            own.parseManifest(new ByteArrayInputStream(manifest));
        }
        int code;
        try {
            code = a.parseManifest(new ByteArrayInputStream(manifest));
        } catch (InvalidJadException e) {
            postStatus(InstallNotifier.ATTRIBUTE_MISMATCH);
            throw e;
        } catch (IOException e) {
            // bytes the manifest's UTF-8 cannot hold: the words name their line
            postStatus(InstallNotifier.BAD_JAR_CONTENT);
            throw new InvalidJadException(InvalidJadException.CORRUPT_JAR, e.getMessage());
        }
        r.displayName = a.get("MIDlet-Name");
        if (code != 0) {
            postStatus(InstallNotifier.ATTRIBUTE_MISMATCH);
            String attr = code == InvalidJadException.SUITE_NAME_MISMATCH ? "MIDlet-Name"
                : code == InvalidJadException.VERSION_MISMATCH ? "MIDlet-Version"
                : code == InvalidJadException.VENDOR_MISMATCH ? "MIDlet-Vendor"
                : a.problem();
            throw new InvalidJadException(code, attr);
        }
        if (own != null) {
            // What the signed JAR does not say itself the unsigned JAD cannot add.
            takeFromManifest(a, own);
        }
        checkEnvironment(r);
        checkProfile(r);
        checkMidlets(r);
        r.state = InstallRequest.STATE_PUSH;
    }

    /** Makes the security-relevant attributes of a those of the signed manifest own. */
    private static void takeFromManifest(DescriptorAttributes a, DescriptorAttributes own) {
        for (int i = 0; i < MANIFEST_ONLY_WHEN_SIGNED.length; i++) {
            dropOrSet(a, MANIFEST_ONLY_WHEN_SIGNED[i], own.get(MANIFEST_ONLY_WHEN_SIGNED[i]));
        }
        for (int n = 1; a.get("MIDlet-Push-" + n) != null || own.get("MIDlet-Push-" + n) != null; n++) {
            dropOrSet(a, "MIDlet-Push-" + n, own.get("MIDlet-Push-" + n));
        }
    }

    /** Sets key to value in a, or removes it when value is null. */
    private static void dropOrSet(DescriptorAttributes a, String key, String value) {
        if (value != null) {
            a.put(key, value);
            return;
        }
        a.remove(key);
    }

    /** Profile and configuration the runtime supports (report 8, reason 40). */
    private void checkProfile(InstallRequest r) throws IOException {
        String profile = r.attributes.get("MicroEdition-Profile");
        String[] words = splitWords(profile == null ? "" : profile);
        boolean midp1 = false;
        for (int i = 0; i < words.length; i++) {
            if (!words[i].equals("MIDP-1.0") && !words[i].equals("MIDP-2.0")) {
                postStatus(InstallNotifier.INCOMPATIBLE);
                throw new InvalidJadException(InvalidJadException.DEVICE_INCOMPATIBLE);
            }
            midp1 |= words[i].equals("MIDP-1.0");
        }
        if (midp1 && !r.signed) {
            String forced = SecurityDomain.forcedDomain();
            r.domain = forced != null ? forced : "tckma";
        }
        int wanted = DescriptorAttributes.configurationNumber(r.attributes.get("MicroEdition-Configuration"));
        String own = System.getProperty("microedition.configuration");
        int have = DescriptorAttributes.configurationNumber(own == null ? "CLDC-1.1" : own);
        if (wanted < 0 || wanted > have) {
            postStatus(InstallNotifier.INCOMPATIBLE);
            throw new InvalidJadException(InvalidJadException.DEVICE_INCOMPATIBLE);
        }
    }

    /** The words of s separated by spaces. */
    private static String[] splitWords(String s) {
        Vector v = new Vector();
        int i = 0;
        while (i < s.length()) {
            while (i < s.length() && s.charAt(i) == ' ') {
                i++;
            }
            int start = i;
            while (i < s.length() && s.charAt(i) != ' ') {
                i++;
            }
            if (i > start) {
                v.addElement(s.substring(start, i));
            }
        }
        String[] out = new String[v.size()];
        v.copyInto(out);
        return out;
    }

    /**
     * Each MIDlet-n needs a name and a class, and the class must be one of the JAR's own, not
     * a class of the runtime (report 30, reason 29).
     */
    private void checkMidlets(InstallRequest r) throws IOException {
        for (int n = 1;; n++) {
            String v = r.attributes.get("MIDlet-" + n);
            if (v == null) {
                return;
            }
            String[] f = splitFields(v, 3);
            if (f[0] == null || f[0].length() == 0 || f[2] == null || f[2].length() == 0) {
                postStatus(InstallNotifier.BAD_JAR_CONTENT);
                throw new InvalidJadException(InvalidJadException.INVALID_VALUE, r.attributes.where("MIDlet-" + n));
            }
            String foreign = SuiteArchive.foreignClass(r.tempJarPath, f[2]);
            if (foreign != null) {
                postStatus(InstallNotifier.BAD_JAR_CONTENT);
                throw new InvalidJadException(InvalidJadException.INVALID_VALUE, "MIDlet-" + n, foreign);
            }
        }
    }

    /** Splits value at ',' into at most n trimmed fields; missing ones are null. */
    public static String[] splitFields(String value, int n) {
        String[] out = new String[n];
        int start = 0;
        for (int i = 0; i < n && start <= value.length(); i++) {
            int end = value.indexOf(',', start);
            if (end < 0) {
                end = value.length();
            }
            out[i] = value.substring(start, end).trim();
            start = end + 1;
        }
        return out;
    }

    /**
     * State 18: the suite's classes are compiled into a code image beside the download
     * (tempPath() + ".obj"), which the commit moves into place. An archive that does not open
     * or that the compiler refuses is reason 61 (code an image cannot hold as well), a heap that
     * runs out 66; an image that cannot be written is no failure: the JAR is kept and the suite
     * compiled when it starts. A class file of a system package is no refusal of the suite: the
     * class fails alone and is named as refused. The compile reports to listener (the request's
     * callbacks, or null), whose cancel stops it before its next class; a compile that ends
     * cancelled is no failure: the next pass of the run ends the install as every cancel does.
     */
    private void compile(InstallRequest r, CompileListener listener) throws IOException {
        if (callbacks != null) {
            callbacks.setProgressText(266, true);
        }
        String image = tempPath() + ".obj";
        SuiteFiles.delete(image);
        r.keepJar = true;
        ZipArchiveReader jar;
        try {
            jar = JarLookup.openJarFile(r.tempJarPath);
        } catch (IOException e) {
            throw new InvalidJadException(InvalidJadException.COMPILE_FAILED, e.getMessage());
        } catch (RuntimeException e) {
            throw new InvalidJadException(InvalidJadException.COMPILE_FAILED, e.toString());
        }
        // The compiler's line per class it cannot use is for the manager's trace (on the error
        // stream); what a user needs is said once, from what the compile found (missingClasses).
        BytecodeCompiler.setOutput(Scheduler.printTrace ? System.err : new java.io.PrintStream(new NullOutputStream()));
        try {
            CodeLoader loader = CodeLoader.get();
            if (loader != null && loader.compileToFile(jar, image, listener)) {
                r.keepJar = false;
            }
            noteMissingClasses(r);
        } catch (InvalidJadException e) {
            if (r.cancelled) {
                // Stopped by the user's cancel, not refused: no image was left behind.
                return;
            }
            throw e;
        } catch (IOException e) {
            SuiteFiles.delete(image);
            if (trace) {
                System.out.println("Installer: no code image, the suite compiles when it starts: " + e);
            }
        } catch (CodeSpaceError e) {
            // Code the image cannot hold (a method too long for it, more code than the loader
            // places): no heap would help, so it is said in the compiler's words.
            SuiteFiles.delete(image);
            throw new InvalidJadException(InvalidJadException.COMPILE_FAILED, e.getMessage());
        } catch (OutOfMemoryError e) {
            SuiteFiles.delete(image);
            throw new InvalidJadException(InvalidJadException.COMPILE_OUT_OF_MEMORY, e.getMessage());
        } catch (RuntimeException e) {
            SuiteFiles.delete(image);
            throw new InvalidJadException(InvalidJadException.COMPILE_FAILED, e.toString());
        } catch (Error e) {
            // The compiler's own failure: it ends this install, never the caller.
            SuiteFiles.delete(image);
            throw new InvalidJadException(InvalidJadException.COMPILE_FAILED, e.toString());
        } finally {
            BytecodeCompiler.setOutput(null);
            jar.close();
        }
    }

    /**
     * Keeps the classes the suite uses that the runtime lacks, as the compile found them: in
     * the request for the installer's caller to say, and among the suite's recorded attributes
     * (MISSING_CLASSES) for the report of a MIDlet that fails on one of them.
     */
    private static void noteMissingClasses(InstallRequest r) {
        String missing = BytecodeCompiler.missingClassNames();
        String refused = BytecodeCompiler.refusedSystemClassNames();
        r.missingClasses = missing;
        r.refusedSystemClasses = refused;
        keepAttribute(r, MISSING_CLASSES, missing);
        keepAttribute(r, REFUSED_SYSTEM_CLASSES, refused);
    }

    /** Records value under key among the request's attributes, or removes key for null. */
    private static void keepAttribute(InstallRequest r, String key, String value) {
        if (value != null) {
            r.attributes.put(key, value);
        } else {
            r.attributes.remove(key);
        }
    }

    /**
     * The memory measurement before the compile: the compile tried under ever smaller heaps,
     * the findings printed; a trial that fails leaves no trace for the real compile.
     */
    private void measureCompileMemory(final InstallRequest r) {
        CompileMemoryMeasurement.measure(new CompileMemoryMeasurement.Trial() {
            void run() throws Exception {
                try {
                    // Trials under a held-back heap show nothing and cannot be cancelled.
                    compile(r, null);
                } finally {
                    SuiteFiles.delete(tempPath() + ".obj");
                }
            }
        }, System.out);
    }

    /**
     * The commit's part for the code image: moves the image compiled in state 18 to the
     * suite's ".obj"; a failed move fails the commit, which then rolls back.
     */
    private void placeCodeImage(InstallRequest r, String base) throws IOException {
        if (!r.keepJar) {
            SuiteFiles.replace(tempPath() + ".obj", base + ".obj");
        }
    }

    // ---- commit ----

    /** State 19: stage, switch the selector entry in one save, then drop the old files. */
    private void commit(InstallRequest r) throws IOException {
        DescriptorAttributes a = r.attributes;
        a.put("MIDlet-Jad-URL", r.originalJadUrl != null ? r.originalJadUrl : r.url);
        SuiteSignature.storeSignerAttributes(r);
        synchronized (r) {
            if (r.cancelled) {
                postStatus(InstallNotifier.USER_CANCELLED);
                throw new InvalidJadException(InvalidJadException.CANCELLED);
            }
            if (callbacks != null) {
                callbacks.commitStarted();
            }
            r.committing = true;
        }
        SelectorNode old = r.existingSuite;
        String oldName = old != null ? old.storageName : null;
        String name = old != null ? SelectorStream.newStorageName() : r.storageName;
        String base = SuiteFiles.suiteStoragePath(name);
        boolean switched = false;
        try {
            SuiteFiles.replace(r.tempJarPath, base + "suite.jar");
            placeCodeImage(r, base);
            a.writeBinary(base + "suite.utf");
            boolean keepData = old != null && (r.sameOrigin || (callbacks != null && !r.silent && callbacks.keepSuiteData()));
            if (keepData) {
                copyRecordStores(SuiteFiles.suiteStoragePath(oldName), base);
            }
            int dataSize = 0;
            try {
                String ds = a.get("MIDlet-Data-Size");
                dataSize = ds == null ? 0 : Integer.parseInt(ds.trim());
            } catch (NumberFormatException e) {
                dataSize = 0;
            }
            if (dataSize > 0) {
                RecordStoreFiles.get().reserveSpace(base, dataSize);
            }
            r.suiteNode = switchEntry(r, old, name);
            switched = true;
            if (old != null) {
                SuiteFiles.deleteAll(SuiteFiles.suiteStoragePath(oldName), true);
            }
            r.storageName = name;
            r.state = InstallRequest.STATE_DONE;
            commitPush(r, oldName, name);
        } catch (IOException e) {
            rollback(name, switched);
            throw e;
        } catch (RuntimeException e) {
            rollback(name, switched);
            throw e;
        } catch (Error e) {
            // A heap that ran out half way leaves no staged file either.
            rollback(name, switched);
            throw e;
        }
        hook(PlatformHooks.COMMIT, PlatformHooks.DONE);
        try {
            // On disk before the outcome is said: a process ended once the user has seen it
            // still leaves the report for the next command.
            keepReport(InstallNotifier.SUCCESS);
        } catch (RuntimeException e) {
            // the suite is installed; a report that cannot be kept is not a failed install
        }
        if (callbacks != null) {
            callbacks.committed(r);
        }
        try {
            postStatus(InstallNotifier.SUCCESS, true);
        } catch (RuntimeException e) {
            // the suite is installed; a report that fails is not a failed install
        }
    }

    /** Undoes a commit that did not reach the selector: only the staged files go. */
    private void rollback(String name, boolean switched) {
        hook(PlatformHooks.COMMIT, PlatformHooks.ROLLED_BACK);
        if (!switched) {
            SuiteFiles.deleteAll(SuiteFiles.suiteStoragePath(name), true);
        }
    }

    /** Copies the record store files (and their journals) of one storage prefix to another. */
    private static void copyRecordStores(String from, String to) throws IOException {
        String[] kinds = {"_d", "_j"};
        for (int k = 0; k < kinds.length; k++) {
            Vector files = SuiteFiles.list(from + kinds[k]);
            for (int i = 0; i < files.size(); i++) {
                String p = (String) files.elementAt(i);
                String target = to + p.substring(from.length());
                String temp = target + ".tmp";
                InputStream in = SuiteFiles.openInput(p);
                try {
                    OutputStream out = SuiteFiles.openOutput(temp);
                    try {
                        SuiteFiles.copy(in, out);
                    } finally {
                        out.close();
                    }
                } finally {
                    SuiteFiles.closeQuietly(in);
                }
                SuiteFiles.replace(temp, target);
            }
        }
    }

    /**
     * Points the selector at the new files in one save: an update's entry takes the new
     * storage name and fields, a new suite gets its entry. A failed save restores the tree.
     */
    private SelectorNode switchEntry(InstallRequest r, SelectorNode old, String name) throws IOException {
        DescriptorAttributes a = r.attributes;
        synchronized (SelectorStream.lock) {
            SelectorNode s = new SelectorNode(SelectorNode.SUITE);
            s.storageName = name;
            boolean preinstalled = (r.origin & InstallRequest.ORIGIN_PREINSTALL) != 0
                || (PermissionTable.classifyDomain(r.domain) != PermissionTable.DOMAIN_TEST
                    && a.get("MIDlet-PreInstalled") != null);
            s.preinstalled = preinstalled;
            s.removable = !preinstalled;
            s.hidden = r.hidden;
            s.realName = r.displayName != null ? r.displayName : name;
            s.name = s.realName;
            s.vendor = a.get("MIDlet-Vendor");
            s.version = a.get("MIDlet-Version");
            s.domain = r.domain;
            if (r.signed) {
                s.rootKeyHash = r.rootKeyHash;
                s.rootCertHash = r.rootCertHash;
            }
            s.signingInfo = r.signingInfo;
            s.permissions = r.permissionText;
            s.installTime = System.currentTimeMillis();
            String icon = a.get("MIDlet-Icon");
            if (icon != null && icon.length() > 0) {
                s.icon = icon;
                s.iconState = 1;
            }
            for (int n = 1;; n++) {
                String v = a.get("MIDlet-" + n);
                if (v == null) {
                    break;
                }
                String[] f = splitFields(v, 3);
                SelectorNode m = new SelectorNode(SelectorNode.MIDLET, f[0] == null ? "" : f[0]);
                if (f[1] != null && f[1].length() > 0) {
                    m.icon = f[1];
                    m.iconState = 1;
                }
                m.className = f[2];
                m.index = n;
                m.removable = s.removable;
                m.preinstalled = s.preinstalled;
                SelectorStream.appendChild(m, s);
            }
            SelectorNode parent = old != null ? old.parent : r.folder;
            if (parent == null) {
                parent = SelectorStream.root;
            }
            SelectorNode prev = old != null ? old.prev : null;
            if (old != null) {
                s.name = old.name;
                s.hidden = old.hidden || r.hidden;
                SelectorStream.removeNode(old);
            }
            NodeOperations.linkAfter(s, parent, old != null ? prev : lastChild(parent));
            try {
                SelectorStream.save(parent);
            } catch (IOException e) {
                SelectorStream.removeNode(s);
                if (old != null) {
                    NodeOperations.linkAfter(old, parent, prev);
                }
                throw e;
            }
            return s;
        }
    }

    /** The last child of a folder, or null. */
    private static SelectorNode lastChild(SelectorNode folder) {
        SelectorNode n = folder.firstChild;
        while (n != null && n.next != null) {
            n = n.next;
        }
        return n;
    }

    // ---- cancel, clean-up, removal ----

    /** Cancels the current request unless it is committing or waits on a warning. */
    public boolean cancel() {
        InstallRequest r = request;
        if (r == null || r.pendingWarning != null) {
            return false;
        }
        synchronized (r) {
            if (r.committing) {
                return false;
            }
            r.cancelled = true;
        }
        if (r.callbacks != null) {
            r.callbacks.cancelled();
        }
        InputStream in = input;
        if (in != null) {
            try {
                in.close();
            } catch (IOException e) {
                // closing only unblocks the reader
            }
        }
        HttpLink c = connection;
        if (c != null) {
            try {
                c.close();
            } catch (IOException e) {
                // as above
            }
        }
        return true;
    }

    /** Whether the current request was cancelled. */
    public boolean isCancelled() {
        InstallRequest r = request;
        return r != null && r.cancelled;
    }

    /** Deletes the request's temporary files. */
    public void cleanUp(InstallRequest r) {
        String t = tempPath();
        SuiteFiles.delete(t + ".jah");
        SuiteFiles.delete(t + ".obj");
        SuiteFiles.delete(t + ".obj.new");
        SuiteFiles.delete(t);
        if (r != null && r.tempJarPath != null) {
            SuiteFiles.delete(r.tempJarPath);
        }
    }

    /** Deletes temporary files an interrupted earlier install left (run at start-up). */
    public static void removeLeftovers() {
        getInstaller().cleanUp(null);
    }

    /**
     * Removes an installed suite: selector entry, push registrations, files and record stores;
     * 912 to its delete URL.
     */
    public static void removeSuite(String storageName) throws IOException {
        SelectorNode s = SelectorStream.selectorFindSuite(storageName);
        if (s == null) {
            return;
        }
        String notify = null;
        try {
            DescriptorAttributes a = new DescriptorAttributes(false);
            a.readBinary(SuiteFiles.suiteStoragePath(storageName) + "suite.utf");
            notify = a.get("MIDlet-Delete-Notify");
        } catch (IOException e) {
            notify = null;
        }
        NodeOperations.removeSuite(s);
        if (notify != null && InstallNotifier.isReportUrl(notify)) {
            InstallNotifier.queueReport(notify, null, 1,
                InstallNotifier.statusText(InstallNotifier.DELETION_NOTIFICATION));
        }
    }

    /**
     * Removes what an earlier preinstallation installed: every preinstalled suite not linked
     * in elsewhere, then every preinstalled folder not linked in that is empty by then. A
     * folder that still holds other entries stays: unlinking it would drop their selector
     * entries and leave their files to the next clean load.
     */
    public void removeAllPreinstalled() {
        Vector suites = SelectorStream.allSuites();
        for (int i = 0; i < suites.size(); i++) {
            SelectorNode s = (SelectorNode) suites.elementAt(i);
            if (s.preinstalled && !s.linkedIn) {
                try {
                    removeSuite(s.storageName);
                } catch (IOException e) {
                    System.out.println("Installer: preinstalled suite " + s.storageName + " not removed: " + e);
                }
            }
        }
        Vector folders = SelectorStream.listFolders(null);
        for (int i = folders.size() - 1; i >= 0; i--) {
            SelectorNode f = (SelectorNode) folders.elementAt(i);
            if (f.preinstalled && !f.linkedIn && f.parent != null && f.firstChild == null) {
                try {
                    NodeOperations.removeEmptyFolder(f);
                } catch (IOException e) {
                    System.out.println("Installer: preinstalled folder " + f.name + " not removed: " + e);
                }
            }
        }
    }

    // ---- status reports ----

    /** The last status code reported for a request with attributes (tests and the command line). */
    /**
     * The installable files of the device: one entry per file the search finds, outside the
     * suites' own storage; a descriptor and an archive of one name in one folder are one entry,
     * the descriptor (the search does not list them side by side). Null when there is none.
     */
    public static Vector listInstallableFiles() {
        String s;
        try {
            s = nListInstallableFiles();
        } catch (RuntimeException e) {
            return null;
        }
        if (s == null || s.length() == 0) {
            return null;
        }
        String own = SuiteFiles.baseDir();
        Vector out = new Vector();
        int at = 0;
        for (int semi = s.indexOf(';'); semi >= 0; semi = s.indexOf(';', at)) {
            String path = s.substring(at, semi);
            at = semi + 1;
            if (own != null && own.length() > 1 && path.startsWith(own)) {
                continue;
            }
            FileInstallScreen.FileEntry e = new FileInstallScreen.FileEntry(path);
            int same = -1;
            for (int i = 0; i < out.size() && same < 0; i++) {
                FileInstallScreen.FileEntry k = (FileInstallScreen.FileEntry) out.elementAt(i);
                same = k.dir.equals(e.dir) && k.displayName.equals(e.displayName) ? i : -1;
            }
            if (same < 0) {
                out.addElement(e);
            } else if (e.isJad) {
                out.setElementAt(e, same);
            }
        }
        return out.isEmpty() ? null : out;
    }

    /** Every installable file of the device's store, each path followed by ';'. */
    private static native String nListInstallableFiles();

    public static int lastStatus = -1;

    /** The last porting-hook call, code * 100 + subcode (the hook acts on nothing else here). */
    public static int lastHook;

    /** Tells the porting hook of an outcome; this platform takes no action on these codes. */
    static void hook(int code, int subcode) {
        lastHook = code * 100 + subcode;
    }

    /** Takes the request's advance "User Cancelled" record, if any, off the queue. */
    private static void dropCancelReport(InstallRequest r) {
        if (r.cancelReport != null) {
            InstallNotifier.remove(r.cancelReport);
            r.cancelReport = null;
        }
    }

    /** Reports code for the current request (not queued when it cannot be sent). */
    void postStatus(int code) {
        postStatus(code, code == InstallNotifier.SUCCESS || code == InstallNotifier.LOSS_OF_SERVICE);
    }

    /** The request's report URL when its reports go out (http or https, an origin that reports), else null. */
    private static String reportUrl(InstallRequest r) {
        String url = r.attributes.get("MIDlet-Install-Notify");
        if (!InstallNotifier.isReportUrl(url) || (r.origin & InstallRequest.ORIGIN_NO_REPORT) != 0) {
            return null;
        }
        return url;
    }

    /** Starts the report budget of an install from a screen (a command of its own); the command line's has one. */
    private static void beginReports(InstallRequest r) {
        if ((r.origin & InstallRequest.ORIGIN_COMMAND) == 0) {
            InstallNotifier.beginCommand(r);
        }
    }

    /**
     * Puts the report of code, kept until it is sent, in the place of the request's advance
     * "User Cancelled" record in one save, unless it is there already: from then on a process
     * that ends leaves it for the next command. Nothing for a request without reports.
     */
    void keepReport(int code) {
        InstallRequest r = request;
        if (r == null || r.attributes == null) {
            return;
        }
        String url = reportUrl(r);
        String text = InstallNotifier.statusText(code);
        if (url == null || (r.keptReport != null && r.keptReport.status.equals(text))) {
            return;
        }
        beginReports(r);
        r.keptReport = InstallNotifier.replaceReport(r.cancelReport, url, "", r.reportRetries(text), text);
        r.cancelReport = null;
    }

    /**
     * Reports code to the suite's MIDlet-Install-Notify, keeping it queued until it is sent
     * when asked (queued before its try, see keepReport). The report goes first, then one try
     * of the queue, all within the command's report budget; a command that says its outcome
     * holds both until it has said it.
     */
    void postStatus(int code, boolean queueOnFailure) {
        final InstallRequest r = request;
        if (r == null || r.attributes == null) {
            return;
        }
        lastStatus = code;
        final String url = r.attributes.get("MIDlet-Install-Notify");
        final String text = InstallNotifier.statusText(code);
        beginReports(r);
        if (reportUrl(r) == null) {
            dropCancelReport(r);
            if (!InstallNotifier.isReportUrl(url)) {
                hook(PlatformHooks.REPORT, PlatformHooks.NO_REPORT_URL);
            }
            if (!InstallNotifier.holding()) {
                InstallNotifier.sendPending(null);
            }
            return;
        }
        final InstallNotifier queued;
        if (queueOnFailure) {
            keepReport(code);
            queued = r.keptReport;
            r.keptReport = null;
        } else {
            dropCancelReport(r);
            queued = null;
        }
        Runnable report = new Runnable() {
            public void run() {
                boolean ok = queued != null ? InstallNotifier.sendQueued(queued) : r.sendStatus(url, text, null);
                hook(PlatformHooks.REPORT, ok ? PlatformHooks.DONE : PlatformHooks.REPORT_FAILED);
            }
        };
        if (!InstallNotifier.holdReport(report)) {
            report.run();
            InstallNotifier.sendPending(null);
        }
    }
}
