// Measuring rendered sound in tests: a WAV reader of its own (not the sink's code), Goertzel
// power at a frequency, the most likely MIDI note of a stretch of sound, zero crossings; and
// the bytes of 16-bit samples that tests feed to PCM voices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

struct WavData {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<int16_t> samples;  // interleaved
};

/// Reads a PCM 16-bit WAV file; false when it cannot.
bool readWav(const std::string& path, WavData* out);
/// The left channel of interleaved stereo samples from frame first, count frames.
std::vector<double> leftChannel(const std::vector<int16_t>& stereo, size_t first, size_t count);
/// Goertzel power of x at hz for a sampling rate.
double goertzel(const std::vector<double>& x, double hz, double rate);
/// The frequency of x in Hz from its rising zero crossings (for pure tones).
double zeroCrossingHz(const std::vector<double>& x, double rate);
/// The note among those within a fifth of note and the octaves above and below it whose first
/// five harmonics, weighted 1 / h, hold the most power in x.
int likelyNoteNear(const std::vector<double>& x, double rate, int note);
/// The frequency of a MIDI note.
double noteHz(int note);
/// Root mean square of x.
double rms(const std::vector<double>& x);
/// A folder for a test's files: ZELK_DATA_ROOT (made with its parents) or the current one.
std::string testDir();
/// The bytes of a file, empty when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);
/// Little-endian bytes of 16-bit samples (the feed of a 16-bit PCM voice).
std::vector<uint8_t> bytes16(const std::vector<int16_t>& s);

}  // namespace audiotest
