/*
 * One component the text reader collected: "" for a VCARD or the VCALENDAR level, "VEVENT"
 * or "VTODO" for an inner calendar component, with its properties in text order.
 */
package com.zelk.pim;

import java.util.Vector;

final class PimTextComponent {
    String kind = "";
    final Vector properties = new Vector(10, 0);
}
