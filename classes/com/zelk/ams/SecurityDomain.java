/*
 * The security record of a running suite: its attributes, its signed state and its
 * DomainPermissions, built on first use. A plain SecurityDomain takes the domain forced on
 * the command line; installed suites override these operations with their stored record.
 *
 * Forcing a domain is a test facility: builds without the test facilities ignore it, and it
 * never names the manufacturer or operator domains.
 */
package com.zelk.ams;

import java.io.IOException;

import com.zelk.system.AttributeList;

public class SecurityDomain {
    /** The suite's attributes. */
    public AttributeList attributes;
    /** The storage name ("manager_" for the manager's record). */
    public String storageName;
    /** Class name of the MIDlet being run, or null. */
    public String midletClassName;
    /** The suite's levels, built on first use and kept. */
    protected DomainPermissions permissions;
    /** Whether the suite is signed. */
    protected boolean signed;

    /** A record for the system MIDlet className under storage name name, signed as given. */
    public SecurityDomain(String className, String name, boolean signed) {
        this(new AttributeList(), signed);
        midletClassName = className;
        storageName = name;
    }

    /** The domain given with "-domain" for this run, as the command line handed it over. */
    private static String commandDomain;

    /** A record with attributes and signed state. */
    public SecurityDomain(AttributeList attributes, boolean signed) {
        this.attributes = attributes;
        this.signed = signed;
    }

    /** Sets the domain that the command line's "-domain" named (null for none). */
    public static synchronized void setCommandDomain(String domain) {
        commandDomain = domain;
    }

    /**
     * The domain forced for this run: the "-domain" value when this build has the test
     * facilities and the value is neither "manufacturer" nor "operator"; else null.
     */
    public static synchronized String forcedDomain() {
        return allowedForcedDomain(commandDomain, SecurityBuild.TEST_FACILITIES);
    }

    /** The forced domain that a build with or without test facilities accepts from requested. */
    public static String allowedForcedDomain(String requested, boolean testFacilities) {
        if (!testFacilities || requested == null) {
            return null;
        }
        int k = PermissionTable.classifyDomain(requested);
        if (k == PermissionTable.DOMAIN_OPERATOR || k == PermissionTable.DOMAIN_MANUFACTURER) {
            return null;
        }
        return requested;
    }

    /** The suite's levels, built once from the forced domain and no stored letters. */
    public DomainPermissions getDomainPermissions() {
        if (permissions == null) {
            permissions = new DomainPermissions(forcedDomain(), null, null);
        }
        return permissions;
    }

    /** Records a decision for a group for this run (nothing is saved). */
    public void setGroupMode(int group, int mode) throws IOException {
        getDomainPermissions().setGroupMode(group, mode, null);
    }

    /** The attribute key, or null. */
    public String getAttribute(String key) {
        return attributes == null ? null : attributes.get(key);
    }

    /** The storage path of the suite's files, or null for a record without storage. */
    public String getStoragePath() {
        return null;
    }

    /** Whether the suite is trusted: its domain is trusted, operator or manufacturer. */
    public boolean isTrusted() {
        return PermissionTable.classifyDomain(getDomainPermissions().getDomain()) >= PermissionTable.DOMAIN_TRUSTED;
    }

    /** Where the suite came from. */
    public String getInstalledFrom() {
        return "None";
    }

    /** Whether the suite is signed. */
    public boolean isSigned() {
        return signed;
    }
}
