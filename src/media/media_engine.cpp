// The media engine's registry and commands. Everything runs under the mixer's lock, so a
// command, a chunk and the mixer never see a player half made or half closed.
#include "media_engine.h"

#include <climits>

#include "midi_device.h"
#include "midi_voice.h"
#include "pcm_voice.h"

namespace zelk::media {
namespace {

/// Holds the mixer's lock over a change to the players; before the lock is let go, wakes the
/// mixer if it sleeps and the change gave a voice something to play.
class Change {
 public:
  // The lock is taken for the whole life of the object, so a method that declares a Change first
  // keeps the mixer out until it returns, on its early error returns too.
  explicit Change(Mixer& mixer) : mixer_(mixer), lock_(mixer.lock()) {}
  ~Change() { mixer_.poke(); }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

 private:
  Mixer& mixer_;
  // A member is destroyed only after the destructor's body has run, so poke still happens with the
  // lock held.
  std::lock_guard<std::mutex> lock_;
};

}  // namespace

MediaEngine::MediaEngine(std::unique_ptr<AudioSink> sink, std::shared_ptr<AudioClock> clock,
                         EventListener listener)
    : mixer_(std::move(sink), std::move(clock)), listener_(std::move(listener)) {}

// Members die in reverse order of declaration, so the voices in players_ would go before mixer_,
// which was given plain pointers to them; shutdown takes them out of the mixer first.
MediaEngine::~MediaEngine() { shutdown(); }

bool MediaEngine::open() {
  {
    // A repeated open ends here without starting the mixer a second time. The scope lets the lock
    // go before start is called.
    std::lock_guard<std::mutex> guard(mixer_.lock());
    if (open_) return true;
  }
  if (!mixer_.start()) return false;
  std::lock_guard<std::mutex> guard(mixer_.lock());
  open_ = true;
  return true;
}

void MediaEngine::shutdown() {
  {
    // Each closeLocked erases its entry, so the loop takes the first player afresh instead of
    // keeping an iterator. shut_ is set under the same hold of the lock, so no player can be
    // created between the last close and the refusal of new ones.
    std::lock_guard<std::mutex> guard(mixer_.lock());
    while (!players_.empty()) closeLocked(players_.begin()->first);
    open_ = false;
    shut_ = true;
  }
  // Called after the lock is let go, because the mixer thread itself works under that lock.
  mixer_.stop();
}

void MediaEngine::forgetWakers() {
  std::lock_guard<std::mutex> guard(mixer_.lock());
  for (auto& entry : players_) {
    if (entry.second.voice != nullptr) entry.second.voice->forgetWakers();
  }
}

// MIDI content is parsed and its voice built before the lock is taken, so a long file does not
// hold up the mixer. A MIDI player gets its voice here; a PCM player is only registered and gets
// one in openPcm.
int32_t MediaEngine::createPlayer(int32_t type, const uint8_t* data, uint32_t length,
                                  std::string* error) {
  std::unique_ptr<MediaVoice> voice;
  int32_t handle = 0;
  if (type == kTypeMidi) {
    auto song = std::make_shared<MidiSong>();
    if (data == nullptr || !parseMidiFile(data, length, song.get(), error)) {
      if (data == nullptr && error != nullptr) *error = "no MIDI data";
      return 0;
    }
    // The handle is only known under the lock; the listener reads it from the voice's slot.
    auto handleSlot = std::make_shared<int32_t>(0);
    EventListener listener = listener_;
    // The callback holds its own copy of the listener and a share of the slot, not the engine. The
    // slot is filled before the voice is added to the mixer, under one hold of the lock, so an
    // event cannot carry the initial 0.
    voice = std::make_unique<MidiVoice>(song, [listener, handleSlot] {
      if (listener) listener(*handleSlot, kEventEndOfMedia, 0);
    });
    std::lock_guard<std::mutex> guard(mixer_.lock());
    if (!takeHandle(&handle, error)) return 0;
    *handleSlot = handle;
    // The mixer keeps a plain pointer; moving the unique_ptr into the registry afterwards leaves
    // the voice at the same address.
    mixer_.add(voice.get());
    players_[handle] = Player{type, std::move(voice)};
    return handle;
  }
  if (type != kTypePcm) {
    if (error != nullptr) *error = "no native player for this type";
    return 0;
  }
  std::lock_guard<std::mutex> guard(mixer_.lock());
  if (!takeHandle(&handle, error)) return 0;
  players_[handle] = Player{type, nullptr};
  return handle;
}

int32_t MediaEngine::createMidiDevice(std::string* error) {
  auto device = std::make_unique<MidiDeviceVoice>();
  std::lock_guard<std::mutex> guard(mixer_.lock());
  int32_t handle = 0;
  if (!takeHandle(&handle, error)) return 0;
  mixer_.add(device.get());
  players_[handle] = Player{kTypeMidi, std::move(device)};
  return handle;
}

int32_t MediaEngine::openPcm(int32_t handle, const PcmFormat& format, const uint8_t* initial,
                             uint32_t count, std::string* error) {
  if (!checkPcmFormat(format, error)) return 0;
  // A Change rather than a bare lock, since the initial data may give a sleeping mixer something
  // to play.
  Change change(mixer_);
  auto it = players_.find(handle);
  if (it == players_.end() || it->second.type != kTypePcm) {
    if (error != nullptr) *error = "no PCM player with this handle";
    return 0;
  }
  Player& p = it->second;
  if (p.voice != nullptr) {
    if (error != nullptr) *error = "the PCM output is already open";
    return 0;
  }
  auto voice = std::make_unique<PcmVoice>(format);
  // Carries over a volume set before the output was open. Volume and first chunk are in place
  // before the mixer learns of the voice.
  voice->setVolume(p.volume);
  if (initial != nullptr && count > 0) voice->writeChunk(initial, count, false, nullptr);
  mixer_.add(voice.get());
  p.voice = std::move(voice);
  return handle;
}

int32_t MediaEngine::runCommand(MediaVoice& v, int32_t command, int32_t value, Waker waker) {
  switch (command) {
    case kCmdRewind: v.rewind(); return 0;
    case kCmdStart: return v.start();
    case kCmdPause: return v.pause();
    case kCmdStop: return v.stop();
    case kCmdDuration: return v.getDuration();
    case kCmdGetMediaTime: return v.getMediaTime();
    case kCmdSetMediaTime: return v.setMediaTime(value);
    case kCmdGetVolume: return v.getVolume();
    case kCmdSetVolume: return v.setVolume(value);
    case kCmdDrain: return v.drain(std::move(waker));
    default: return 0;
  }
}

int32_t MediaEngine::command(int32_t handle, int32_t command, int32_t value, Waker waker) {
  Change change(mixer_);
  auto it = players_.find(handle);
  if (it == players_.end()) return 0;
  // Handled before the voice is looked at, so a PCM player that was never opened can be closed
  // too.
  if (command == kCmdClose) {
    closeLocked(handle);
    return 0;
  }
  Player& p = it->second;
  if (p.voice == nullptr) {
    // A PCM player before its output is open: only the volume is kept.
    if (command == kCmdSetVolume) p.volume = value < 0 ? 0 : value > kMaxVolume ? kMaxVolume : value;
    // Setting answers with the clamped volume: -5 is kept and returned as 0. A drain below answers
    // 1 at once, as no sound is pending, and its waker is dropped.
    if (command == kCmdSetVolume || command == kCmdGetVolume) return p.volume;
    if (command == kCmdDuration) return -1;
    if (command == kCmdDrain) return 1;
    return 0;
  }
  return runCommand(*p.voice, command, value, std::move(waker));
}

int32_t MediaEngine::midiEvent(int32_t handle, uint8_t status, uint8_t data1, uint8_t data2) {
  Change change(mixer_);
  auto it = players_.find(handle);
  if (it == players_.end() || it->second.voice == nullptr) return -1;
  return it->second.voice->midiEvent(status, data1, data2);
}

int32_t MediaEngine::midiBytes(int32_t handle, const uint8_t* data, uint32_t length) {
  Change change(mixer_);
  auto it = players_.find(handle);
  if (it == players_.end() || it->second.voice == nullptr) return -1;
  return it->second.voice->midiBytes(data, length);
}

int32_t MediaEngine::streamWrite(int32_t handle, const uint8_t* data, uint32_t length,
                                 int32_t last, Waker waker) {
  Change change(mixer_);
  auto it = players_.find(handle);
  if (it == players_.end() || it->second.voice == nullptr) return -1;
  // Null data always goes with length 0, so a call without data can still pass on the end mark.
  return it->second.voice->writeChunk(data, data != nullptr ? length : 0, last != 0,
                                      std::move(waker));
}

int32_t MediaEngine::parameter(int32_t type, int32_t key) {
  if (key == kParamFedWithChunks) return type == kTypePcm ? 1 : 0;
  if (key == kParamFirstChunk) return type == kTypePcm ? kFirstPcmChunk : INT32_MAX;
  return 0;
}

// Counting starts from 0, so the first handle is 1 and 0 stays free to mean failure. The INT32_MAX
// test comes before the increment, which would otherwise overflow.
bool MediaEngine::takeHandle(int32_t* handle, std::string* error) {
  const char* why = shut_ ? "the media engine is shut down"
                    : lastHandle_ == INT32_MAX ? "no more player handles" : nullptr;
  if (why != nullptr) {
    if (error != nullptr) *error = why;
    return false;
  }
  *handle = ++lastHandle_;
  return true;
}

size_t MediaEngine::playerCount() {
  std::lock_guard<std::mutex> guard(mixer_.lock());
  return players_.size();
}

// The voice is moved out before the entry is erased, so it outlives the entry: it leaves the
// mixer, is closed, and is freed on return, still under the lock. An unknown handle is ignored.
void MediaEngine::closeLocked(int32_t handle) {
  auto it = players_.find(handle);
  if (it == players_.end()) return;
  std::unique_ptr<MediaVoice> voice = std::move(it->second.voice);
  players_.erase(it);
  if (voice != nullptr) {
    mixer_.remove(voice.get());
    voice->close();
  }
}

}  // namespace zelk::media
