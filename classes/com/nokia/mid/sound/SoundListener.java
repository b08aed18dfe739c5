/* What a Sound tells its application: the state it moved to. */
package com.nokia.mid.sound;

public interface SoundListener {
    /** The sound moved to event, one of Sound's SOUND_ states. */
    void soundStateChanged(Sound sound, int event);
}
