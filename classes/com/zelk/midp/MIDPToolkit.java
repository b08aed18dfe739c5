/*
 * The process's MIDP toolkit: the key under which the system event dispatcher is kept. The
 * application manager constructs it once, by the class named in the property
 * "com.zelk.midp.MIDPToolkit"; the newest construction is the registered one.
 */
package com.zelk.midp;

import com.zelk.media.ContentTypeRegistry;
import com.zelk.system.EventDispatcher;

public abstract class MIDPToolkit extends ToolkitBase {
    private static MIDPToolkit toolkit;

    /** Registers this toolkit as the process's. */
    protected MIDPToolkit() {
        super();
        synchronized (MIDPToolkit.class) {
            toolkit = this;
        }
    }

    /** The registered toolkit, or null before any was constructed. */
    public static synchronized MIDPToolkit getToolkit() {
        return toolkit;
    }

    /** The system event dispatcher, reached through this toolkit's holder. */
    public EventDispatcher getDispatcher() {
        return dispatcherHolder.dispatcher(this);
    }

    /** Ends a suite run: the dispatcher stops (it starts again with the next run). */
    public void shutdown() {
        getDispatcher();
        EventDispatcher.stop(this);
        ContentTypeRegistry.stopMedia();
    }
}
