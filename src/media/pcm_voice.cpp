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

const uint8_t* PcmVoice::frameBytes(uint32_t k) const {
  uint64_t index = headFrame_ + k;
  for (const Chunk& c : chunks_) {
    if (index < c.frames) return c.bytes.data() + index * static_cast<uint32_t>(format_.blockAlign);
    index -= c.frames;
  }
  assert(false && "frameBytes is asked only for frames that are held");
  return nullptr;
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

// The value between a and b at t (Q32, below 1). t is held in 32 bits so that the product
// needs no multiply for a high word that is always zero.
inline int32_t between(int32_t a, int32_t b, uint32_t t) {
  return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * static_cast<int64_t>(t)) >> 32);
}

// Adds to out[0..1] the output frame between the input frames at a and b at t (Q32), scaled
// by gain (Q15); a mono frame sounds on both sides.
template <int Bits, int Channels>
inline void addBetween(const uint8_t* a, const uint8_t* b, uint32_t t, int32_t gain, int32_t* out) {
  int32_t left = between(sampleOf<Bits>(a, 0), sampleOf<Bits>(b, 0), t);
  int32_t right = Channels == 2 ? between(sampleOf<Bits>(a, 1), sampleOf<Bits>(b, 1), t) : left;
  out[0] += (left * gain) >> 15;
  out[1] += (right * gain) >> 15;
}

// Moves the position *frac (Q32) on by one output frame's step; the whole input frames passed.
inline uint64_t stepOn(uint32_t* frac, uint64_t step) {
  uint64_t t = *frac + step;
  *frac = static_cast<uint32_t>(t);
  return t >> 32;
}

// Mixes output frames [f, frames) from `bytes` (frames of `Channels` samples of `Bits`) while
// the input frame at *index and the one after it are below `end`; moves *index and *frac on
// and returns the next output frame.
template <int Bits, int Channels>
uint32_t mixFrames(const uint8_t* bytes, uint32_t end, uint64_t* index, uint32_t* frac, uint64_t step,
                   int32_t gain, int32_t* acc, uint32_t f, uint32_t frames) {
  constexpr uint32_t kAlign = Bits / 8 * Channels;
  uint64_t i = *index;
  uint32_t t = *frac;
  for (; f < frames && i + 1 < end; f++) {
    const uint8_t* a = bytes + i * kAlign;
    addBetween<Bits, Channels>(a, a + kAlign, t, gain, acc + 2 * f);
    i += stepOn(&t, step);
  }
  *index = i;
  *frac = t;
  return f;
}

// The mixing functions of one sample format: a run inside a chunk, and one frame anywhere.
struct MixKernel {
  uint32_t (*run)(const uint8_t* bytes, uint32_t end, uint64_t* index, uint32_t* frac, uint64_t step,
                  int32_t gain, int32_t* acc, uint32_t f, uint32_t frames);
  void (*one)(const uint8_t* a, const uint8_t* b, uint32_t t, int32_t gain, int32_t* out);
};

// The kernel of a format of Bits and Channels.
template <int Bits, int Channels>
constexpr MixKernel kernelOf() {
  return MixKernel{mixFrames<Bits, Channels>, addBetween<Bits, Channels>};
}

// The kernel of a checked format, by bits (8, 16) and channels (1, 2).
const MixKernel& kernelFor(const PcmFormat& format) {
  static constexpr MixKernel kKernels[2][2] = {{kernelOf<8, 1>(), kernelOf<8, 2>()},
                                               {kernelOf<16, 1>(), kernelOf<16, 2>()}};
  return kKernels[format.bits / 16][format.channels - 1];
}

}  // namespace

uint32_t PcmVoice::mixInChunk(int32_t* acc, uint32_t f, uint32_t frames, int32_t gain) {
  if (chunks_.empty()) return f;
  const Chunk& c = chunks_.front();
  uint64_t index = headFrame_;
  const uint64_t start = index;
  f = kernelFor(format_).run(c.bytes.data(), c.frames, &index, &frac_, step_, gain, acc, f, frames);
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
    // The head frame and its successor lie in different chunks, or the stream ends here.
    const uint8_t* a = frameBytes(0);
    const uint8_t* b = frac_ != 0 && avail >= 2 ? frameBytes(1) : a;
    kernelFor(format_).one(a, b, frac_, gain, acc + 2 * f);
    consume(stepOn(&frac_, step_));
  }
}

}  // namespace zelk::media
