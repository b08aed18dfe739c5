// The built-in General MIDI synthesizer: no sample data, every sound made by oscillators. Each
// of the sixteen instrument families of General MIDI gets a waveform or a two-operator FM
// sound with its own envelope; channel 10 plays noise-based drums. Integer arithmetic only in
// the render loop, and noise from per-voice seeds, so equal input renders equal output.
#pragma once

#include <cstdint>

namespace zelk::media {

/// How a family of instruments sounds: waveform, FM modulator, envelope and level.
struct InstrumentShape {
  uint8_t wave;        // a SynthWave
  uint8_t ratioQ2;     // modulator frequency / carrier frequency, in quarters
  uint8_t index;       // FM depth at full envelope, in 1/256 of a cycle
  uint16_t attackMs;
  uint16_t decayMs;    // to the sustain level
  uint8_t sustain;     // 0 .. 255 of the peak; 0: the note dies away by itself
  uint16_t releaseMs;
  uint8_t level;       // 0 .. 255
};

enum SynthWave : uint8_t { kWaveFm, kWaveSquare, kWaveSaw, kWaveTriangle };

class MidiSynth {
 public:
  static constexpr int kVoices = 48;
  static constexpr int kChannels = 16;
  static constexpr int kDrumChannel = 9;

  MidiSynth();
  /// Silences every voice and returns every channel to its defaults.
  void reset();
  /// Applies one channel message (note off/on, controllers, program, pressure, pitch bend).
  void event(uint8_t status, uint8_t data1, uint8_t data2);
  /// Applies a message without sounding notes (for the chase of a seek).
  void chase(uint8_t status, uint8_t data1, uint8_t data2);
  /// Adds frames of stereo sound into acc (interleaved, 32-bit).
  void render(int32_t* acc, uint32_t frames);
  /// Voices sounding now.
  int activeVoices() const;
  /// The program of channel.
  int program(int channel) const { return channels_[channel].program; }

  /// The shape of General MIDI program (0 .. 127).
  static const InstrumentShape& shapeOf(int program);
  /// The oscillator step (Q32 cycles per output frame) of note at the output rate.
  static uint32_t noteStep(int note);

 private:
  struct Channel {
    uint8_t program, volume, expression, pan;
    bool sustainPedal;
    int16_t bend;          // -8192 .. 8191
    uint8_t bendRange;     // semitones
    uint8_t rpnMsb, rpnLsb;
    uint32_t bendFactorQ16;
  };
  enum Stage : uint8_t { kOff, kAttack, kDecay, kSustain, kRelease };
  struct Voice {
    Stage stage;
    uint8_t channel, note, drumKind;
    bool drum, held;  // held: note off came while the sustain pedal was down
    uint32_t serial;  // allocation order, for stealing the oldest
    const InstrumentShape* shape;
    uint32_t phase, baseStep, step, modPhase, stepEnd;
    int32_t env, attackInc, decayDec, sustainLevel, releaseDec;
    int32_t velocityGain;  // Q15
    uint32_t noise;
    int32_t lastNoise;
  };

  void noteOn(int channel, int note, int velocity);
  void noteOff(int channel, int note);
  void controller(int channel, int number, int value);
  void setBend(int channel, int value);
  /// The voice to use for a new note: a free one, else the quietest released, else the oldest.
  Voice& allocate();
  /// Renders voice into acc with the channel gains.
  void renderVoice(Voice& v, int32_t* acc, uint32_t frames);
  /// The next sample of voice's oscillator (Q15) before the envelope.
  int32_t oscillate(Voice& v);
  /// Starts the release of voice.
  void release(Voice& v);

  Channel channels_[kChannels];
  Voice voices_[kVoices];
  uint32_t serial_ = 0;
};

}  // namespace zelk::media
