// The MIDI sequencer: events are applied at their exact output frame, sound between them is
// rendered by the synthesizer; position and duration in ms come from frame counts.
#include "midi_voice.h"

#include <algorithm>
#include <climits>

namespace zelk::media {

// song must not be null. endFrame_ is worked out from song_ after the move, which holds because
// song_ is declared before it in the class.
MidiVoice::MidiVoice(std::shared_ptr<const MidiSong> song, EndListener onEnd)
    : song_(std::move(song)), onEnd_(std::move(onEnd)), endFrame_(frameOf(song_->durationUs)) {}

uint64_t MidiVoice::frameOf(uint64_t us) { return us * kOutputRate / 1000000; }

int32_t MidiVoice::start() {
  if (atEnd_ || frame_ >= endFrame_) seekFrame(0);  // a finished song starts again from its start
  playing_ = true;
  return 0;
}

int32_t MidiVoice::pause() {
  playing_ = false;
  return 0;
}

int32_t MidiVoice::stop() {
  playing_ = false;
  return 0;
}

void MidiVoice::rewind() {
  playing_ = false;
  seekFrame(0);
}

int32_t MidiVoice::getMediaTime() {
  uint64_t ms = frame_ * 1000 / kOutputRate;
  return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

int32_t MidiVoice::setMediaTime(int32_t ms) {
  uint64_t frame = ms <= 0 ? 0 : static_cast<uint64_t>(ms) * kOutputRate / 1000;
  seekFrame(std::min(frame, endFrame_));
  return getMediaTime();
}

int32_t MidiVoice::getDuration() {
  uint64_t ms = song_->durationUs / 1000;
  return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

// Programs and controllers depend on what came earlier, so a seek in either direction resets the
// synthesizer and replays from the first event. The strict comparison leaves events exactly at
// frame to renderBlock, so a note at the seek point still sounds.
void MidiVoice::seekFrame(uint64_t frame) {
  synth_.reset();
  const std::vector<MidiEvent>& ev = song_->events;
  next_ = 0;
  while (next_ < ev.size() && frameOf(ev[next_].timeUs) < frame) {
    synth_.chase(ev[next_].status, ev[next_].data1, ev[next_].data2);
    next_++;
  }
  frame_ = frame;
  atEnd_ = false;
}

void MidiVoice::renderBlock(int32_t* acc, uint32_t frames) {
  const std::vector<MidiEvent>& ev = song_->events;
  uint32_t done = 0;
  while (done < frames) {
    while (next_ < ev.size() && frameOf(ev[next_].timeUs) <= frame_) {
      synth_.event(ev[next_].status, ev[next_].data1, ev[next_].data2);
      next_++;
    }
    // A block that stops exactly on endFrame_ leaves the loop first, so the end is reported by the
    // next call. Events later than endFrame_ hold the end back until they are applied.
    if (frame_ >= endFrame_ && next_ >= ev.size()) {
      playing_ = false;
      atEnd_ = true;
      synth_.reset();
      if (onEnd_) onEnd_();
      return;
    }
    // The stretch runs to the nearest of block end, next event and song end: with 100 frames left,
    // an event 40 on and the end 60 on, 40 are rendered.
    uint64_t until = frames - done;
    if (next_ < ev.size()) until = std::min(until, frameOf(ev[next_].timeUs) - frame_);
    // Past endFrame_ this unsigned difference would wrap, hence the test.
    if (frame_ < endFrame_) until = std::min(until, endFrame_ - frame_);
    if (until == 0) break;  // cannot happen: events at frame_ were applied above
    synth_.render(acc + 2 * done, static_cast<uint32_t>(until));
    frame_ += until;
    done += static_cast<uint32_t>(until);
  }
}

}  // namespace zelk::media
