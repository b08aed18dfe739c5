/*
 * The toolkit class named by the built-in property "com.zelk.midp.MIDPToolkit".
 */
package com.zelk.midp;

public class VizEdaMidpToolkit extends PlatformToolkit {
    /** Registers the toolkit. */
    public VizEdaMidpToolkit() {
        super();
    }
}
