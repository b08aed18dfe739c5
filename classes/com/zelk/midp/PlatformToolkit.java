/*
 * The platform's toolkit level; this platform adds nothing.
 */
package com.zelk.midp;

public abstract class PlatformToolkit extends MIDPToolkit {
}
