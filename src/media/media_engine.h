// The media engine: the registry of native players behind the Java players, each a voice of
// one mixer. Players are named by handles that count up from 1 and are never reused, so a late
// end-of-media event or command for a closed player can never reach a newer one. Commands use
// the numbers of the Java players' native peer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "audio_mixer.h"
#include "media_voice.h"

namespace zelk::media {

/// Native player types (the media kinds of the Java content-type table).
enum NativeType : int32_t { kTypeMidi = 2, kTypePcm = 3, kTypeAmr = 4, kTypeMp3 = 5 };

/// Commands of MediaEngine::command.
enum PlayerCommand : int32_t {
  kCmdRewind = 1,
  kCmdClose = 2,
  kCmdStart = 3,
  kCmdPause = 4,
  kCmdStop = 5,
  kCmdDuration = 6,
  kCmdGetMediaTime = 7,
  kCmdSetMediaTime = 8,
  kCmdGetVolume = 9,
  kCmdSetVolume = 10,
  kCmdDrain = 12,
};

/// Parameter keys of MediaEngine::parameter.
constexpr int32_t kParamFedWithChunks = 204;
constexpr int32_t kParamFirstChunk = 205;
/// The first PCM chunk the Java side reads before it opens a PCM player.
constexpr int32_t kFirstPcmChunk = 22048;

/// The event kind of the end of media (value 0).
constexpr int32_t kEventEndOfMedia = 3;

class MediaEngine {
 public:
  /// Receives (handle, kind, value) from the mixer thread with the mixer's lock held; it must
  /// only queue the event, never call the engine.
  using EventListener = std::function<void(int32_t handle, int32_t kind, int32_t value)>;

  MediaEngine(std::unique_ptr<AudioSink> sink, std::shared_ptr<AudioClock> clock,
              EventListener listener);
  ~MediaEngine();
  MediaEngine(const MediaEngine&) = delete;
  MediaEngine& operator=(const MediaEngine&) = delete;

  /// Starts the mixer thread; false when it cannot run (also after shutdown: an engine is
  /// opened once).
  bool open();
  /// Closes every player and stops the mixer; harmless when repeated.
  void shutdown();
  /// Lets go of every waiting writer's and drainer's waker without calling it: for when the
  /// threads that waited are gone with their Java side, so waking them would write into
  /// memory that is no longer theirs.
  void forgetWakers();

  /// Makes a player of type over its whole content (MIDI: the file; PCM: ignored); the new
  /// handle, or 0 with a reason in error (unknown type, malformed content, engine shut down).
  int32_t createPlayer(int32_t type, const uint8_t* data, uint32_t length, std::string* error);
  /// Makes the MIDI device: a MIDI player without content whose synthesizer sounds what
  /// midiEvent and midiBytes send; the new handle, or 0 with a reason (engine shut down).
  int32_t createMidiDevice(std::string* error);
  /// Opens the PCM output of player handle with format and writes the initial data as a first
  /// chunk; the handle, or 0 with a reason when the format is refused or the handle unknown.
  int32_t openPcm(int32_t handle, const PcmFormat& format, const uint8_t* initial, uint32_t count,
                  std::string* error);
  /// Runs command on player handle; 0 for an unknown handle or command. Drain may return
  /// kMustWait: waker is then called when it has finished.
  int32_t command(int32_t handle, int32_t command, int32_t value, Waker waker = nullptr);
  /// Hands a PCM chunk to player handle (last: 0 more follows, else the end); the voice's
  /// writeChunk result (kMustWait: waker is called when the writer may try again), -1 for an
  /// unknown handle.
  int32_t streamWrite(int32_t handle, const uint8_t* data, uint32_t length, int32_t last,
                      Waker waker = nullptr);
  /// Sends a MIDI channel message to player handle's synthesizer: 0, or -1 for an unknown
  /// handle or a player that plays no MIDI.
  int32_t midiEvent(int32_t handle, uint8_t status, uint8_t data1, uint8_t data2);
  /// Sends a run of raw MIDI messages to player handle: the bytes taken, -1 as for midiEvent
  /// or for bytes that begin with no status (see applyMidiBytes).
  int32_t midiBytes(int32_t handle, const uint8_t* data, uint32_t length);
  /// Capabilities: key 204 (fed with PCM chunks), 205 (size of the first chunk); 0 otherwise.
  static int32_t parameter(int32_t type, int32_t key);
  /// Players alive.
  size_t playerCount();
  /// The mixer (tests render through it).
  Mixer& mixer() { return mixer_; }

 private:
  struct Player {
    int32_t type;
    std::unique_ptr<MediaVoice> voice;  // null for a PCM player not opened yet
    int32_t volume = kMaxVolume;        // kept until the voice exists
  };
  /// The next handle (lock held); false with a reason when none may be given.
  bool takeHandle(int32_t* handle, std::string* error);
  /// Removes player handle from the registry and the mixer and frees it (lock held).
  void closeLocked(int32_t handle);
  /// Runs command on a player that has a voice (lock held).
  static int32_t runCommand(MediaVoice& voice, int32_t command, int32_t value, Waker waker);

  Mixer mixer_;
  EventListener listener_;
  std::map<int32_t, Player> players_;
  int32_t lastHandle_ = 0;
  bool open_ = false;
  bool shut_ = false;  // after shutdown no player is made
};

}  // namespace zelk::media
