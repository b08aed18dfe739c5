/*
 * The native side of a DateField in a shown Form.
 */
package com.zelk.midp.lcdui;

import java.util.Date;
import javax.microedition.lcdui.DateField;

public interface DateFieldPeer extends ItemPeer {
    void setInputMode(DateField f, int mode, Date date);

    void setDate(DateField f, Date date);
}
