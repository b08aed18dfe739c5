// The media port: the narrow native interface between the Java media players and the audio
// engine. It keeps the engine of the open media layer (one per open, counted by users), runs
// the players' numbered commands, feeds PCM chunks, answers the capability questions, and
// carries end-of-media events to Java through the media upcall queue, which grows so that it
// always holds one event per live player. A command or write that must wait for the device
// puts the caller's AsynchContext into its wait state and returns 0; the engine wakes it.
#pragma once

#include <cstdint>

struct AsynchContext;

extern "C" {
/// One more user of the media layer; the first makes the engine and the media queue. 0.
int32_t CPL_media_open();
/// One user fewer; the last shuts the layer down. 0.
int32_t CPL_media_close();
/// At the process's end, after the Java side: shuts every player down and frees the engine and
/// queues without waking the Java threads that waited (they are gone); harmless when repeated.
void CPL_media_shutdown();
/// A player of type over its whole content (PCM: ignored); its id, 0 when none.
int32_t CPL_media_createPlayer(int32_t type, const uint8_t* data, int32_t length);
/// The MIDI device player (a synthesizer played by MIDI events); its id, 0 when none.
int32_t CPL_media_createMidiDevice();
/// Opens the PCM output of handle and writes the initial data; the handle, 0 when it does not open.
int32_t CPL_media_openPcm(int32_t handle, int32_t channels, int32_t rate, int32_t bits,
                          const uint8_t* initial, int32_t count);
/// Runs command on handle (0 for an unknown handle); a drain that must wait sets waiter to wait and gives 0.
int32_t CPL_media_playerCommand(int32_t handle, int32_t command, int32_t value, AsynchContext* waiter);
/// Capabilities and fixed answers of a native type.
int32_t CPL_media_getPlayerParameter(int32_t type, int32_t key);
/// Hands a PCM chunk to handle: bytes taken, 0 when waiter was set to wait, -1 when unsupported.
int32_t CPL_media_streamWrite(int32_t handle, const uint8_t* data, int32_t length, int32_t last,
                              AsynchContext* waiter);
/// Sends a MIDI channel message to handle's synthesizer: 0, or -1 when handle plays no MIDI.
int32_t CPL_media_shortMidiEvent(int32_t handle, int32_t status, int32_t data1, int32_t data2);
/// Sends raw MIDI messages to handle's synthesizer: the bytes taken, or -1.
int32_t CPL_media_longMidiEvent(int32_t handle, const uint8_t* data, int32_t length);
/// Posts a media event (kind, value) of handle to Java; 0 when there is no queue or no room.
int32_t MediaNative_postEvent(int32_t handle, int32_t kind, int32_t value);
/// Events the media queue can hold now (tests); 0 when the layer is closed.
int32_t CPL_media_queueEvents();
/// Users of the media layer (tests).
int32_t CPL_media_users();
/// Live players (tests).
int32_t CPL_media_playerCount();
}
