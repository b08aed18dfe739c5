// The measurements of audio_analysis.h.
#include "audio_analysis.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace audiotest {

std::string testDir() {
  const char* root = getenv("ZELK_DATA_ROOT");
  if (root == nullptr || *root == 0) return ".";
  std::string dir = root;
  // mkdir makes one level at a time, so the prefixes are made in turn: "/a/b" gives "/a", then
  // "/a/b". Starting at 1 skips the empty prefix before a leading slash. The results are ignored
  // because a folder may already exist.
  for (size_t at = 1; at <= dir.size(); at++) {
    if (at == dir.size() || dir[at] == '/') mkdir(dir.substr(0, at).c_str(), 0755);
  }
  return dir;
}

std::vector<uint8_t> bytes16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> b;
  for (int16_t v : s) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return b;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {
// Builds the value from its highest byte down: the bytes 0x10 0x27 give 0x2710. at + n must stay
// within b, and n is at most 4.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = (v << 8) | b[at + i];
  return v;
}
}  // namespace

bool readWav(const std::string& path, WavData* out) {
  std::vector<uint8_t> b = readFile(path);
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    return false;
  }
  size_t at = 12;
  bool haveFormat = false;
  while (at + 8 <= b.size()) {
    std::string tag(b.begin() + at, b.begin() + at + 4);
    uint32_t size = le(b, at + 4, 4);
    at += 8;
    // The loop condition keeps at within b, so this subtraction cannot wrap, while at + size could
    // where size_t has 32 bits.
    if (size > b.size() - at) return false;
    if (tag == "fmt ") {
      out->channels = static_cast<int>(le(b, at + 2, 2));
      out->rate = static_cast<int>(le(b, at + 4, 4));
      out->bits = static_cast<int>(le(b, at + 14, 2));
      haveFormat = true;
    } else if (tag == "data" && haveFormat && out->bits == 16) {
      // Reached once a format chunk has announced 16-bit samples; a data chunk before that is
      // stepped over like an unknown one.
      out->samples.resize(size / 2);
      for (size_t i = 0; i < size / 2; i++) {
        out->samples[i] = static_cast<int16_t>(le(b, at + 2 * i, 2));
      }
      return true;
    }
    // Chunk bodies are padded to an even length: a size of 5 moves on by 6.
    at += size + (size & 1);
  }
  return false;
}

std::vector<double> leftChannel(const std::vector<int16_t>& stereo, size_t first, size_t count) {
  std::vector<double> x;
  for (size_t i = first; i < first + count && 2 * i < stereo.size(); i++) x.push_back(stereo[2 * i]);
  return x;
}

// Runs a two-state resonator tuned to hz and returns its squared magnitude. This is not divided by
// the length of x, so compare results only between stretches of equal length.
double goertzel(const std::vector<double>& x, double hz, double rate) {
  double w = 2.0 * M_PI * hz / rate;
  double c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (double v : x) {
    double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

double zeroCrossingHz(const std::vector<double>& x, double rate) {
  size_t first = 0, last = 0, count = 0;
  for (size_t i = 1; i < x.size(); i++) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      if (count == 0) first = i;
      last = i;
      count++;
    }
  }
  if (count < 2) return 0;
  // count crossings enclose count - 1 periods: crossings at 100, 200 and 300 with a rate of 8000
  // give 2 * 8000 / 200 = 80 Hz.
  return (count - 1) * rate / static_cast<double>(last - first);
}

double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

namespace {
/// The candidate of notes whose harmonics hold the most power in x.
int bestNote(const std::vector<double>& x, double rate, const std::vector<int>& notes) {
  int best = notes.empty() ? 0 : notes[0];
  // Below any real score, so silence, which scores 0, still picks the first candidate. On a tie
  // the earlier candidate stays.
  double bestScore = -1;
  for (int n : notes) {
    double f = noteHz(n);
    double score = 0;
    for (int h = 1; h <= 5; h++) {
      // Harmonics from half the sampling rate up would fold back onto lower frequencies, so they
      // are left out.
      if (f * h < rate / 2) score += goertzel(x, f * h, rate) / h;
    }
    if (score > bestScore) {
      bestScore = score;
      best = n;
    }
  }
  return best;
}
}  // namespace

int likelyNoteNear(const std::vector<double>& x, double rate, int note) {
  std::vector<int> notes{note - 12};
  for (int n = note - 7; n <= note + 7; n++) notes.push_back(n);
  notes.push_back(note + 12);
  return bestNote(x, rate, notes);
}

double rms(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v * v;
  return x.empty() ? 0 : std::sqrt(s / x.size());
}

}  // namespace audiotest
