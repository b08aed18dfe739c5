/*
 * The native side of a DateField in a shown Form.
 */
package com.zelk.midp.lcdui;

import java.util.Date;
import javax.microedition.lcdui.DateField;

public interface DateFieldPeer extends ItemPeer {
    void setInputMode(DateField f, int mode, Date date);

    void setDate(DateField f, Date date);

    /**
     * The native control's current value as wall-clock milliseconds (see DateField), changed
     * by the user but maybe not yet handed over; Long.MIN_VALUE without a control or a value.
     */
    long readDate(DateField f);
}
