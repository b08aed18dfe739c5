// The synthesizer's voices: oscillators with a sine table, two-operator FM, linear envelopes,
// xorshift noise for the drums; channel state as General MIDI defines its defaults.
#include "midi_synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "audio_format.h"

namespace zelk::media {
namespace {

// One shape per General MIDI family of eight programs, in family order: piano, chromatic
// percussion, organ, guitar, bass, strings, ensemble, brass, reed, pipe, synth lead, synth
// pad, synth effects, ethnic, percussive, sound effects.
constexpr InstrumentShape kFamilies[16] = {
    {kWaveFm, 4, 40, 2, 1600, 0, 200, 255},
    {kWaveFm, 14, 60, 1, 900, 0, 300, 220},
    {kWaveFm, 8, 18, 6, 40, 230, 60, 200},
    {kWaveFm, 4, 50, 2, 1300, 0, 150, 240},
    {kWaveFm, 4, 30, 3, 900, 110, 80, 255},
    {kWaveSaw, 4, 0, 80, 300, 200, 250, 170},
    {kWaveSaw, 4, 0, 120, 300, 200, 300, 160},
    {kWaveFm, 4, 60, 30, 200, 200, 120, 210},
    {kWaveSquare, 4, 0, 20, 100, 220, 80, 150},
    {kWaveFm, 4, 6, 40, 100, 230, 100, 230},
    {kWaveSquare, 4, 0, 5, 100, 220, 60, 140},
    {kWaveTriangle, 4, 0, 200, 400, 220, 500, 220},
    {kWaveFm, 8, 90, 50, 500, 180, 400, 190},
    {kWaveFm, 8, 50, 2, 700, 0, 150, 230},
    {kWaveFm, 8, 60, 1, 400, 0, 100, 240},
    {kWaveFm, 13, 200, 10, 600, 100, 200, 170},
};
// shapeOf masks the program to 0 .. 127 and divides by 8, so the table must hold exactly indexes 0
// .. 15.
static_assert(sizeof kFamilies / sizeof kFamilies[0] == 128 / 8, "one shape per GM family");

// Drum sounds: a tone (swept from start to end frequency) mixed with noise.
enum DrumKind : uint8_t { kKick, kSnare, kClap, kTom, kHatClosed, kHatOpen, kCymbal, kRide, kShaker, kBlock };
struct DrumShape {
  uint16_t startHz, endHz;  // 0: the note's own pitch an octave up
  // The tone gets the remaining 256 - noise parts, so at 256 the frequencies above have no audible
  // effect.
  uint16_t noise;           // 0 .. 256 share of noise
  bool highPass;            // noise through a first difference: brighter
  uint16_t decayMs;
};
// Indexed by DrumKind, so the rows must stay in the order of that enum.
constexpr DrumShape kDrums[] = {
    {150, 45, 0, false, 280},     // kick
    {200, 180, 180, false, 180},  // snare
    {0, 0, 256, false, 120},      // clap
    {0, 0, 30, false, 320},       // tom (frequency from the note)
    {0, 0, 256, true, 45},        // closed hi-hat
    {0, 0, 256, true, 350},       // open hi-hat
    {0, 0, 256, true, 1300},      // crash cymbal
    {600, 600, 200, true, 900},   // ride
    {0, 0, 256, true, 80},        // shaker, tambourine, maracas
    {0, 0, 40, false, 120},       // wood block, bell and the rest
};

/// The drum sound of a note on the drum channel.
DrumKind drumKindOf(int note) {
  switch (note) {
    case 35: case 36: return kKick;
    case 38: case 40: return kSnare;
    case 39: return kClap;
    case 41: case 43: case 45: case 47: case 48: case 50: return kTom;
    case 42: case 44: return kHatClosed;
    case 46: return kHatOpen;
    case 49: case 52: case 55: case 57: return kCymbal;
    case 51: case 53: case 59: return kRide;
    case 54: case 69: case 70: case 82: return kShaker;
    default: return kBlock;
  }
}

// The top 11 bits of a 32-bit phase pick the table entry, and the phase wraps by itself at the end
// of a cycle.
constexpr int kSineBits = 11;
// The envelope peak, 1.0 in Q16.
constexpr int kEnvFull = 1 << 16;

/// A full cycle of sine, 2048 entries of Q15.
const int16_t* sineTable() {
  static const struct Table {
    int16_t v[1 << kSineBits];
    Table() {
      for (int i = 0; i < (1 << kSineBits); i++) {
        // Scaling by 32767 rather than 32768 keeps the positive peak within int16_t.
        v[i] = static_cast<int16_t>(std::lround(32767.0 * std::sin(i * 2.0 * M_PI / (1 << kSineBits))));
      }
    }
  } table;
  return table.v;
}

/// The step (Q32 cycles per frame) of a frequency in Hz.
uint32_t hzStep(double hz) { return static_cast<uint32_t>(hz * 4294967296.0 / kOutputRate); }

/// Envelope steps per frame that cover span in ms.
int32_t envRate(int32_t span, uint32_t ms) {
  // At least one frame, so that a time of 0 ms does not divide by zero.
  uint32_t frames = std::max<uint32_t>(1, ms * (kOutputRate / 1000));
  // The added 1 keeps the step above 0 when span is smaller than the frame count; otherwise the
  // envelope would stand still and its stage would not end.
  return span / static_cast<int32_t>(frames) + 1;
}

/// A Q15 gain from two MIDI 7-bit values multiplied.
int32_t gain2(int a, int b) { return a * b * 32767 / (127 * 127); }

}  // namespace

MidiSynth::MidiSynth() {
  // Builds the table now, so that the first rendered block does not pay for it.
  sineTable();
  reset();
}

const InstrumentShape& MidiSynth::shapeOf(int program) { return kFamilies[(program & 127) / 8]; }

// Equal temperament around note 69 at 440 Hz: note 81 is 12 semitones higher and gives 880 Hz. The
// table is built on the first call.
uint32_t MidiSynth::noteStep(int note) {
  static const struct Table {
    uint32_t v[128];
    Table() {
      for (int n = 0; n < 128; n++) v[n] = hzStep(440.0 * std::exp2((n - 69) / 12.0));
    }
  } table;
  return table.v[note & 127];
}

void MidiSynth::reset() {
  for (Channel& c : channels_) {
    // Program 0, volume 100, full expression, centre pan, pedal up, no bend, a bend range of 2
    // semitones, no registered parameter selected (127, 127) and a bend factor of 1.0.
    c = Channel{0, 100, 127, 64, false, 0, 2, 127, 127, 1u << 16};
  }
  for (Voice& v : voices_) {
    memset(&v, 0, sizeof v);
    v.stage = kOff;
  }
  // The serial is part of each voice's noise seed, so restarting it makes a replay after reset
  // render the same drums.
  serial_ = 0;
}

int MidiSynth::activeVoices() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.stage != kOff;
  return n;
}

void MidiSynth::event(uint8_t status, uint8_t d1, uint8_t d2) {
  int ch = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: noteOff(ch, d1); break;
    case 0x90:
      // A note on with velocity 0 counts as note off, which MIDI streams use to stay in running
      // status.
      if (d2 == 0) {
        noteOff(ch, d1);
      } else {
        noteOn(ch, d1, d2);
      }
      break;
    case 0xB0: controller(ch, d1, d2); break;
    // Sounding voices keep the shape they took in noteOn; the new program applies from the next
    // note.
    case 0xC0: channels_[ch].program = d1 & 127; break;
    // Joins two 7-bit halves, low half first: 0 and 64 give 8192 - 8192 = 0, the centre.
    case 0xE0: setBend(ch, ((d2 & 127) << 7 | (d1 & 127)) - 8192); break;
    default: break;  // key and channel pressure: no effect on these sounds
  }
}

void MidiSynth::chase(uint8_t status, uint8_t d1, uint8_t d2) {
  uint8_t kind = status & 0xF0;
  if (kind == 0x80 || kind == 0x90) return;
  event(status, d1, d2);
}

// The voice returned may still be sounding; noteOn overwrites it, which cuts the old sound.
// Released voices are compared by envelope alone, without velocity or channel volume.
MidiSynth::Voice& MidiSynth::allocate() {
  Voice* best = nullptr;
  for (Voice& v : voices_) {
    if (v.stage == kOff) return v;
  }
  for (Voice& v : voices_) {
    if (v.stage == kRelease && (best == nullptr || v.env < best->env)) best = &v;
  }
  if (best != nullptr) return *best;
  best = &voices_[0];
  for (Voice& v : voices_) {
    if (v.serial < best->serial) best = &v;
  }
  return *best;
}

void MidiSynth::noteOn(int ch, int note, int velocity) {
  Voice& v = allocate();
  const Channel& c = channels_[ch];
  // Clears the previous note's phases, envelope and held flag. It also leaves shape null, which
  // renderVoice relies on to tell that a drum has no instrument level.
  memset(&v, 0, sizeof v);
  v.channel = static_cast<uint8_t>(ch);
  v.note = static_cast<uint8_t>(note);
  v.serial = ++serial_;
  v.drum = ch == kDrumChannel;
  // Squaring the velocity gives a steeper loudness curve: 64 yields 8321 of 32767, about a quarter
  // instead of half.
  v.velocityGain = gain2(velocity, velocity);
  v.noise = 0x9E3779B9u ^ (static_cast<uint32_t>(note) << 8) ^ v.serial;
  // Xorshift never leaves 0, so a zero seed would give no noise.
  if (v.noise == 0) v.noise = 1;
  v.stage = kAttack;
  if (v.drum) {
    v.drumKind = drumKindOf(note);
    const DrumShape& d = kDrums[v.drumKind];
    uint32_t start = d.startHz != 0 ? hzStep(d.startHz) : noteStep(std::min(note + 12, 127));
    // Toms are tuned by note: 41 gives 70 Hz and 50 gives 205 Hz, each falling to three quarters
    // of its start.
    if (v.drumKind == kTom) start = hzStep(70 + (note - 41) * 15);
    v.baseStep = v.step = start;
    v.stepEnd = d.endHz != 0 ? hzStep(d.endHz) : (v.drumKind == kTom ? start * 3 / 4 : start);
    v.attackInc = kEnvFull;  // drums strike at once
    // With a sustain level of 0 the voice turns itself off after its decay, so a drum needs no
    // note off.
    v.sustainLevel = 0;
    v.decayDec = envRate(kEnvFull, d.decayMs);
    return;
  }
  v.shape = &shapeOf(c.program);
  v.baseStep = noteStep(note);
  // Starts with the channel's current bend applied; baseStep stays unbent so that setBend can
  // recompute from it. The product needs 64 bits.
  v.step = static_cast<uint32_t>((static_cast<uint64_t>(v.baseStep) * c.bendFactorQ16) >> 16);
  v.stepEnd = v.step;
  v.attackInc = envRate(kEnvFull, v.shape->attackMs);
  v.sustainLevel = v.shape->sustain * kEnvFull / 255;
  v.decayDec = envRate(kEnvFull - v.sustainLevel, v.shape->decayMs);
}

void MidiSynth::release(Voice& v) {
  // A second release must not restart the fade with a new, slower rate.
  if (v.stage == kOff || v.stage == kRelease) return;
  v.stage = kRelease;
  v.held = false;
  // The rate is taken from the current envelope, so the fade lasts about releaseMs even when the
  // note ends during its attack or decay.
  v.releaseDec = envRate(v.env, v.shape != nullptr ? v.shape->releaseMs : 50);
}

// The loop does not stop at the first match: a note struck twice holds two voices, and one note
// off ends both. Drums ignore note off and play out their decay.
void MidiSynth::noteOff(int ch, int note) {
  for (Voice& v : voices_) {
    if (v.stage == kOff || v.stage == kRelease || v.channel != ch || v.note != note || v.drum) {
      continue;
    }
    if (channels_[ch].sustainPedal) {
      // The voice goes on through its normal stages; lifting the pedal (controller 64 below 64)
      // releases it.
      v.held = true;
    } else {
      release(v);
    }
  }
}

void MidiSynth::controller(int ch, int number, int value) {
  Channel& c = channels_[ch];
  switch (number) {
    case 6:
      // Data entry counts only while registered parameter 0, the bend range, is selected through
      // controllers 101 and 100.
      if (c.rpnMsb == 0 && c.rpnLsb == 0) {
        c.bendRange = static_cast<uint8_t>(std::min(value, 24));
        // Applies the new range at once to a bend already in force.
        setBend(ch, c.bend);
      }
      break;
    case 7: c.volume = static_cast<uint8_t>(value); break;
    case 10: c.pan = static_cast<uint8_t>(value); break;
    case 11: c.expression = static_cast<uint8_t>(value); break;
    case 64:
      c.sustainPedal = value >= 64;
      if (!c.sustainPedal) {
        for (Voice& v : voices_) {
          if (v.channel == ch && v.held) release(v);
        }
      }
      break;
    case 100: c.rpnLsb = static_cast<uint8_t>(value); break;
    case 101: c.rpnMsb = static_cast<uint8_t>(value); break;
    // Cuts the channel's voices, drums included, with no release fade; 123 below fades them and
    // lets drums finish.
    case 120:
      for (Voice& v : voices_) {
        if (v.channel == ch) v.stage = kOff;
      }
      break;
    case 121:
      c.expression = 127;
      c.sustainPedal = false;
      c.rpnMsb = c.rpnLsb = 127;
      setBend(ch, 0);
      break;
    case 123:
      for (Voice& v : voices_) {
        if (v.channel == ch && !v.drum) release(v);
      }
      break;
    default: break;
  }
}

// With a range of 2 semitones, value 4096 is one semitone, a factor of 69433 / 65536. Steps are
// recomputed from baseStep, so successive bends do not add up.
void MidiSynth::setBend(int ch, int value) {
  Channel& c = channels_[ch];
  c.bend = static_cast<int16_t>(value);
  double semitones = value * static_cast<double>(c.bendRange) / 8192.0;
  c.bendFactorQ16 = static_cast<uint32_t>(std::lround(65536.0 * std::exp2(semitones / 12.0)));
  for (Voice& v : voices_) {
    if (v.stage != kOff && v.channel == ch && !v.drum) {
      v.step = static_cast<uint32_t>((static_cast<uint64_t>(v.baseStep) * c.bendFactorQ16) >> 16);
      v.stepEnd = v.step;
    }
  }
}

int32_t MidiSynth::oscillate(Voice& v) {
  const int16_t* sine = sineTable();
  constexpr int shift = 32 - kSineBits;
  int32_t s;
  if (v.drum) {
    const DrumShape& d = kDrums[v.drumKind];
    v.noise ^= v.noise << 13;
    v.noise ^= v.noise >> 17;
    v.noise ^= v.noise << 5;
    int32_t n = static_cast<int32_t>(v.noise >> 17) - 16384;  // -16384 .. 16383
    // The difference of two samples and the doubled sample span about the same range, so both
    // kinds of noise are equally scaled.
    int32_t noise = d.highPass ? n - v.lastNoise : n * 2;
    v.lastNoise = n;
    int32_t tone = sine[v.phase >> shift];
    s = (noise * d.noise + tone * (256 - d.noise)) >> 8;
    v.phase += v.step;
    // Closes 1/1024 of the remaining gap per frame, fast at first and then slower; the minimum of
    // 1 makes the sweep reach stepEnd despite the shift rounding to 0.
    if (v.step > v.stepEnd) v.step -= std::max<uint32_t>(1, (v.step - v.stepEnd) >> 10);
    return s;
  }
  switch (v.shape->wave) {
    case kWaveSquare:
      s = (v.phase & 0x80000000u) ? -24000 : 24000;
      break;
    // Square and saw peak near 24000, below full scale.
    case kWaveSaw:
      s = (static_cast<int32_t>(v.phase >> 16) - 32768) * 3 / 4;
      break;
    case kWaveTriangle: {
      int32_t x = static_cast<int32_t>(v.phase >> 15);  // 0 .. 131071
      // Rises from -32768 to 32767 in the first half cycle and falls back in the second, without a
      // jump at either turn.
      s = x < 65536 ? x - 32768 : 98303 - x;
      break;
    }
    default: {
      int32_t depth = (v.shape->index * v.env) >> 16;  // brightness follows the envelope
      int32_t mod = sine[v.modPhase >> shift];
      // 32768 x 256 x 512 is 2^32, one full cycle. With mod 16384 and depth 128 the offset is
      // 2^30, a quarter cycle; negative offsets wrap correctly as unsigned.
      uint32_t offset = static_cast<uint32_t>(static_cast<int64_t>(mod) * depth * 512);
      s = sine[(v.phase + offset) >> shift];
      // The ratio is in quarters: 14 runs the modulator at 3.5 times the carrier. It uses the bent
      // step, so the timbre holds during a bend.
      v.modPhase += static_cast<uint32_t>((static_cast<uint64_t>(v.step) * v.shape->ratioQ2) >> 2);
      break;
    }
  }
  v.phase += v.step;
  return s;
}

void MidiSynth::renderVoice(Voice& v, int32_t* acc, uint32_t frames) {
  const Channel& c = channels_[v.channel];
  int32_t level = v.shape != nullptr ? v.shape->level * 128 : 32767;
  // Read once per call, so a volume, expression or pan change is heard from the next render call.
  int32_t gain = static_cast<int32_t>((static_cast<int64_t>(v.velocityGain) *
                                       gain2(c.volume, c.expression) >> 15) * level >> 15);
  // Each side stays at full gain until the pan moves past the middle: pan 64 gives 252 left and
  // 256 right, pan 0 gives 256 and 0.
  int32_t gl = std::min(256, (127 - c.pan) * 4);
  int32_t gr = std::min(256, c.pan * 4);
  for (uint32_t i = 0; i < frames && v.stage != kOff; i++) {
    switch (v.stage) {
      case kAttack:
        v.env += v.attackInc;
        if (v.env >= kEnvFull) {
          v.env = kEnvFull;
          v.stage = kDecay;
        }
        break;
      case kDecay:
        v.env -= v.decayDec;
        if (v.env <= v.sustainLevel) {
          v.env = v.sustainLevel;
          // A shape without sustain frees its voice here, with no note off.
          v.stage = v.sustainLevel > 0 ? kSustain : kOff;
        }
        break;
      case kRelease:
        v.env -= v.releaseDec;
        if (v.env <= 0) {
          v.env = 0;
          v.stage = kOff;
        }
        break;
      default: break;
    }
    // Runs after the envelope step because FM depth uses this frame's envelope.
    int32_t s = oscillate(v);
    // A full-scale sample times the Q16 envelope does not fit in 32 bits.
    int32_t out = static_cast<int32_t>((static_cast<int64_t>(s) * v.env >> 16) * gain >> 15);
    // The side gain of at most 256 over 1024 limits one voice to a quarter of full scale, leaving
    // headroom for the sum.
    acc[2 * i] += out * gl >> 10;
    acc[2 * i + 1] += out * gr >> 10;
  }
}

// Adds to what acc already holds, so the caller must prepare the buffer. Phases and envelopes
// persist in the voices, so consecutive calls continue the sound seamlessly.
void MidiSynth::render(int32_t* acc, uint32_t frames) {
  for (Voice& v : voices_) {
    if (v.stage != kOff) renderVoice(v, acc, frames);
  }
}

}  // namespace zelk::media
