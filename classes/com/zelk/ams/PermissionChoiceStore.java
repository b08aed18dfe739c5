/*
 * Where a suite's permission letters are kept between runs: the suite's selector record. A
 * decision of the user is handed over as the two letter strings and saved at once.
 */
package com.zelk.ams;

import java.io.IOException;

public interface PermissionChoiceStore {
    /** Keeps the permission letters (23) and the group letters (7) and saves them. */
    void savePermissionChoices(String permissions, String groupPermissions) throws IOException;
}
