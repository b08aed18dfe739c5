/*
 * The scheduler as the connections' security gate: a Connector name's permission (socket,
 * http, file, sms, ...) is checked against the running suite's domain and asked about as the
 * level says, like every other permission of the suite.
 */
package com.zelk.ams;

import com.zelk.net.NetSecurity;

final class SchedulerNetGate implements NetSecurity.Gate {
    /** Checks the permission of the running suite; SecurityException when denied. */
    public void checkPermission(String permission, String resource) {
        Scheduler.checkPermission(permission, resource == null ? "" : resource);
    }

    /** Whether the running suite is signed. */
    public boolean isCurrentSuiteSigned() {
        return Scheduler.isCurrentSuiteSigned();
    }

    /** Whether the running suite is trusted. */
    public boolean isCurrentSuiteTrusted() {
        return Scheduler.isCurrentSuiteTrusted();
    }
}
