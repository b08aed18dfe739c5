// The PCM voice: chunks cut to whole frames (the split frame carried to the next chunk),
// decoded and resampled in the mix with integer arithmetic only.
#include "pcm_voice.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>

namespace zelk::media {

PcmVoice::PcmVoice(const PcmFormat& format)
    : format_(format),
      step_((static_cast<uint64_t>(format.rate) << 32) / kOutputRate) {
  assert(checkPcmFormat(format, nullptr) && "a PCM voice is made only for a checked format");
}

int32_t PcmVoice::start() {
  state_ = State::kPlaying;
  return 0;
}

int32_t PcmVoice::pause() {
  state_ = State::kPaused;
  return 0;
}

int32_t PcmVoice::stop() {
  state_ = State::kStopped;
  return 0;
}

void PcmVoice::rewind() {
  state_ = State::kStopped;
  dropHeld();
  played_ = 0;
  ended_ = false;
  draining_ = false;
  wake(writer_);
  wake(drainer_);
}

int32_t PcmVoice::getMediaTime() {
  uint64_t ms = played_ * 1000 / static_cast<uint64_t>(format_.rate);
  return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

int32_t PcmVoice::setVolume(int32_t level) {
  volume_ = std::clamp(level, 0, kMaxVolume);
  return volume_;
}

int32_t PcmVoice::writeChunk(const uint8_t* data, uint32_t length, bool last, Waker waker) {
  if (length == 0) {
    if (last) {
      ended_ = true;
      carry_.clear();
    }
    return 0;
  }
  if (chunks_.size() >= kHeldChunks) {
    writer_ = std::move(waker);
    return kMustWait;
  }
  const uint32_t align = static_cast<uint32_t>(format_.blockAlign);
  Chunk chunk;
  chunk.bytes.reserve(carry_.size() + length);
  chunk.bytes.assign(carry_.begin(), carry_.end());
  chunk.bytes.insert(chunk.bytes.end(), data, data + length);
  size_t whole = chunk.bytes.size() / align * align;
  carry_.assign(chunk.bytes.begin() + static_cast<ptrdiff_t>(whole), chunk.bytes.end());
  chunk.bytes.resize(whole);
  chunk.frames = static_cast<uint32_t>(whole / align);
  ended_ = last;
  if (last) carry_.clear();  // half a frame at the very end is never played
  if (chunk.frames > 0) {
    heldFrames_ += chunk.frames;
    chunks_.push_back(std::move(chunk));
  }
  return static_cast<int32_t>(length);
}

int32_t PcmVoice::drain(Waker waker) {
  ended_ = true;
  carry_.clear();
  if (available() == 0) {
    draining_ = false;
    state_ = State::kStopped;
    return 1;
  }
  draining_ = true;
  drainer_ = std::move(waker);
  return kMustWait;
}

void PcmVoice::forgetWakers() {
  writer_ = nullptr;
  drainer_ = nullptr;
}

void PcmVoice::close() {
  state_ = State::kStopped;
  dropHeld();
  draining_ = false;
  wake(writer_);
  wake(drainer_);
}

PcmVoice::Frame PcmVoice::frameAt(uint32_t k) const {
  uint64_t index = headFrame_ + k;
  for (const Chunk& c : chunks_) {
    if (index < c.frames) {
      const uint8_t* p = c.bytes.data() + index * static_cast<uint32_t>(format_.blockAlign);
      int32_t s[2];
      for (int ch = 0; ch < format_.channels; ch++) {
        s[ch] = format_.bits == 8 ? (static_cast<int32_t>(p[ch]) - 128) * 256
                                  : static_cast<int16_t>(p[2 * ch] | (p[2 * ch + 1] << 8));
      }
      return format_.channels == 2 ? Frame{s[0], s[1]} : Frame{s[0], s[0]};
    }
    index -= c.frames;
  }
  assert(false && "frameAt is asked only for frames that are held");
  return Frame{0, 0};
}

void PcmVoice::consume(uint64_t n) {
  while (n > 0 && !chunks_.empty()) {
    Chunk& front = chunks_.front();
    uint64_t take = std::min<uint64_t>(n, front.frames - headFrame_);
    headFrame_ += take;
    played_ += take;
    n -= take;
    if (headFrame_ == front.frames) {
      heldFrames_ -= front.frames;
      chunks_.pop_front();
      headFrame_ = 0;
      wake(writer_);
    }
  }
  if (chunks_.empty() && draining_) {
    draining_ = false;
    state_ = State::kStopped;
    wake(drainer_);
  }
}

void PcmVoice::dropHeld() {
  chunks_.clear();
  carry_.clear();
  heldFrames_ = 0;
  headFrame_ = 0;
  frac_ = 0;
}

void PcmVoice::wake(Waker& waker) {
  if (!waker) return;
  Waker w = std::move(waker);
  waker = nullptr;
  w();
}

namespace {

// Sample `channel` of the frame at p: 16-bit little-endian signed, or 8-bit unsigned widened.
// (A 16-bit sample is read in one load: chunks start where the allocator puts them and frames
// are whole, so samples are 2-byte aligned, and the processors this runs on are little-endian.)
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "16-bit samples are read as native halfwords");
template <int Bits>
inline int32_t sampleOf(const uint8_t* p, int channel) {
  if (Bits == 8) return (static_cast<int32_t>(p[channel]) - 128) * 256;
  int16_t v;
  memcpy(&v, __builtin_assume_aligned(p + 2 * channel, 2), 2);
  return v;
}

// The value between a and b at t (Q32, below 1), as the slow path computes it.
inline int32_t between(int32_t a, int32_t b, int64_t t) {
  return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * t) >> 32);
}

// Mixes output frames [f, frames) from `bytes` (frames of `Channels` samples of `Bits`) while
// the input frame at *index and the one after it are below `end`; moves *index and *frac on
// and returns the next output frame.
template <int Bits, int Channels>
uint32_t mixFrames(const uint8_t* bytes, uint64_t end, uint64_t* index, uint64_t* frac, uint64_t step,
                   int32_t gain, int32_t* acc, uint32_t f, uint32_t frames) {
  constexpr uint32_t kAlign = Bits / 8 * Channels;
  uint64_t i = *index, t = *frac;
  for (; f < frames && i + 1 < end; f++) {
    const uint8_t* a = bytes + i * kAlign;
    const uint8_t* b = a + kAlign;
    int32_t left = between(sampleOf<Bits>(a, 0), sampleOf<Bits>(b, 0), static_cast<int64_t>(t));
    int32_t right = Channels == 2 ? between(sampleOf<Bits>(a, 1), sampleOf<Bits>(b, 1), static_cast<int64_t>(t)) : left;
    acc[2 * f] += (left * gain) >> 15;
    acc[2 * f + 1] += (right * gain) >> 15;
    t += step;
    i += t >> 32;
    t &= 0xFFFFFFFFu;
  }
  *index = i;
  *frac = t;
  return f;
}

}  // namespace

uint32_t PcmVoice::mixInChunk(int32_t* acc, uint32_t f, uint32_t frames, int32_t gain) {
  if (chunks_.empty()) return f;
  const Chunk& c = chunks_.front();
  uint64_t index = headFrame_;
  const uint64_t start = index;
  const uint8_t* bytes = c.bytes.data();
  if (format_.bits == 16) {
    f = format_.channels == 2 ? mixFrames<16, 2>(bytes, c.frames, &index, &frac_, step_, gain, acc, f, frames)
                              : mixFrames<16, 1>(bytes, c.frames, &index, &frac_, step_, gain, acc, f, frames);
  } else {
    f = format_.channels == 2 ? mixFrames<8, 2>(bytes, c.frames, &index, &frac_, step_, gain, acc, f, frames)
                              : mixFrames<8, 1>(bytes, c.frames, &index, &frac_, step_, gain, acc, f, frames);
  }
  // The last step may reach or pass the chunk's end: consume frees it as a step at a time would.
  consume(index - start);
  return f;
}

void PcmVoice::mix(int32_t* acc, uint32_t frames) {
  const int32_t gain = volumeGain(volume_);
  for (uint32_t f = 0; f < frames && state_ == State::kPlaying; f++) {
    // Runs inside one chunk go the fast way; what is left of the block's frame goes below.
    f = mixInChunk(acc, f, frames, gain);
    if (f >= frames || state_ != State::kPlaying) break;
    uint64_t avail = available();
    if (avail == 0) break;
    // Between two frames the next one is needed, unless the stream has ended.
    if (frac_ != 0 && avail < 2 && !ended_) break;
    Frame a = frameAt(0);
    Frame b = frac_ != 0 && avail >= 2 ? frameAt(1) : a;
    int64_t t = static_cast<int64_t>(frac_);
    int32_t left = a.left + static_cast<int32_t>((static_cast<int64_t>(b.left - a.left) * t) >> 32);
    int32_t right =
        a.right + static_cast<int32_t>((static_cast<int64_t>(b.right - a.right) * t) >> 32);
    acc[2 * f] += (left * gain) >> 15;
    acc[2 * f + 1] += (right * gain) >> 15;
    frac_ += step_;
    uint64_t advance = frac_ >> 32;
    frac_ &= 0xFFFFFFFFu;
    consume(advance);
  }
}

}  // namespace zelk::media
