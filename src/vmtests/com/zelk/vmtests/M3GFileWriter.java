/*
 * A test-side writer of M3G files: objects written field by field from the file format's
 * tables, grouped in uncompressed sections with their Adler-32, after the identifier and the
 * header (and an XREF section when the file refers to others).
 */
package com.zelk.vmtests;

import java.io.ByteArrayOutputStream;
import java.util.Vector;

final class M3GFileWriter {
    static final byte[] JSR184_ID = {(byte) 0xAB, 'J', 'S', 'R', '1', '8', '4', (byte) 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

    /** One object's fields, little-endian. */
    static final class Out {
        final ByteArrayOutputStream b = new ByteArrayOutputStream();

        Out u8(int v) {
            b.write(v & 0xFF);
            return this;
        }

        Out u32(int v) {
            return u8(v).u8(v >> 8).u8(v >> 16).u8(v >> 24);
        }

        Out bool(boolean v) {
            return u8(v ? 1 : 0);
        }

        Out str(String s) {
            byte[] bytes = s.getBytes();
            b.write(bytes, 0, bytes.length);
            return u8(0);
        }

        Out bytes(byte[] v) {
            b.write(v, 0, v.length);
            return this;
        }

        byte[] done() {
            return b.toByteArray();
        }
    }

    private final Vector types = new Vector();
    private final Vector datas = new Vector();
    private final Vector xrefs = new Vector();

    /** Adds an object; returns its index (the header is 1, then the references, then these). */
    int add(int type, byte[] data) {
        types.addElement(new Integer(type));
        datas.addElement(data);
        return 1 + xrefs.size() + types.size();
    }

    /** Adds an external reference (before any object); returns its index. */
    int xref(String uri) {
        xrefs.addElement(uri);
        return 1 + xrefs.size();
    }

    /** A Group with the user ID, the user parameters (id, value pairs) and the children. */
    static byte[] group(int userId, int[] paramIds, byte[][] paramValues, int[] children) {
        Out o = new Out();
        o.u32(userId).u32(0).u32(paramIds.length);
        for (int i = 0; i < paramIds.length; i++) {
            o.u32(paramIds[i]).u32(paramValues[i].length).bytes(paramValues[i]);
        }
        o.bool(false).bool(false);                     // no component or general transform
        o.bool(true).bool(true).u8(255).u32(-1).bool(false);  // node: enabled, alpha, scope
        o.u32(children.length);
        for (int i = 0; i < children.length; i++) {
            o.u32(children[i]);
        }
        return o.done();
    }

    private static int adler32(byte[] b, int length) {
        int a = 1, s = 0;
        for (int i = 0; i < length; i++) {
            a = (a + (b[i] & 0xFF)) % 65521;
            s = (s + a) % 65521;
        }
        return (s << 16) | a;
    }

    private static byte[] section(Vector types, Vector datas) {
        Out plain = new Out();
        for (int i = 0; i < types.size(); i++) {
            byte[] d = (byte[]) datas.elementAt(i);
            plain.u8(((Integer) types.elementAt(i)).intValue()).u32(d.length).bytes(d);
        }
        byte[] body = plain.done();
        Out s = new Out();
        s.u8(0).u32(body.length + 13).u32(body.length).bytes(body);
        byte[] head = s.done();
        s.u32(adler32(head, head.length));
        return s.done();
    }

    private byte[] header(int total) {
        Out h = new Out();
        h.u8(1).u8(0).bool(!xrefs.isEmpty()).u32(total).u32(total).str("zelk test");
        Vector t = new Vector();
        Vector d = new Vector();
        t.addElement(new Integer(0));
        d.addElement(h.done());
        return section(t, d);
    }

    /** The whole file. */
    byte[] file() {
        byte[] xrefSection = new byte[0];
        if (!xrefs.isEmpty()) {
            Vector t = new Vector();
            Vector d = new Vector();
            for (int i = 0; i < xrefs.size(); i++) {
                t.addElement(new Integer(255));
                d.addElement(new Out().str((String) xrefs.elementAt(i)).done());
            }
            xrefSection = section(t, d);
        }
        byte[] objects = section(types, datas);
        int total = 12 + header(0).length + xrefSection.length + objects.length;
        Out f = new Out();
        f.bytes(JSR184_ID).bytes(header(total)).bytes(xrefSection).bytes(objects);
        return f.done();
    }
}
