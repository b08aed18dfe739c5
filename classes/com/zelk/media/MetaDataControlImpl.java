/* The MetaDataControl over a player's metadata table. */
package com.zelk.media;

import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;
import javax.microedition.media.control.MetaDataControl;

final class MetaDataControlImpl implements MetaDataControl {
    final CoreBasicPlayer player;

    MetaDataControlImpl(CoreBasicPlayer player) {
        this.player = player;
    }

    public String[] getKeys() {
        Hashtable m = player.metadata;
        if (m == null) {
            return new String[0];
        }
        Vector v = new Vector();
        synchronized (player) {
            Enumeration e = m.keys();
            while (e.hasMoreElements()) {
                v.addElement(e.nextElement());
            }
        }
        String[] out = new String[v.size()];
        v.copyInto(out);
        return out;
    }

    public String getKeyValue(String key) {
        Hashtable m = player.metadata;
        Object v = key == null || m == null ? null : m.get(key);
        if (v == null) {
            throw new IllegalArgumentException("bad key name");
        }
        return (String) v;
    }
}
