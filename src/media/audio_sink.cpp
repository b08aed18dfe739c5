// The null and WAV sinks and the choice of a sink by setting. The WAV sink keeps its header's
// sizes right after every write, so a run killed at any moment leaves a file that plays.
#include "audio_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio_format.h"

namespace zelk::media {
namespace {

class NullSink : public AudioSink {
 public:
  bool write(const int16_t*, uint32_t) override { return true; }
  bool silence(uint64_t) override { return true; }
  void close() override {}
};

/// Stores v little-endian at p.
void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

/// Stores v little-endian at p.
void putLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr uint32_t kWavHeaderBytes = 44;
constexpr uint32_t kFrameBytes = kOutputChannels * kOutputBits / 8;
// RIFF sizes are 32-bit: the data chunk stops growing below that limit.
constexpr uint32_t kMaxWavData = 0xFFFFFFFFu - kWavHeaderBytes - kFrameBytes;

/// Writes all of bytes at offset; false on failure.
bool writeAllAt(int fd, const uint8_t* bytes, size_t size, uint64_t offset) {
  while (size > 0) {
    ssize_t n = pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

/// A WAV file whose header is right after every write: the frames go to the file first, then
/// the two sizes that count them, so a process killed at any moment leaves a playable file.
class WavSink : public AudioSink {
 public:
  explicit WavSink(int fd) : fd_(fd) {
    uint8_t h[kWavHeaderBytes];
    memcpy(h, "RIFF", 4);
    putLe32(h + 4, 36);
    memcpy(h + 8, "WAVEfmt ", 8);
    putLe32(h + 16, 16);
    putLe16(h + 20, 1);  // PCM
    putLe16(h + 22, kOutputChannels);
    putLe32(h + 24, kOutputRate);
    putLe32(h + 28, kOutputRate * kFrameBytes);
    putLe16(h + 32, kFrameBytes);
    putLe16(h + 34, kOutputBits);
    memcpy(h + 36, "data", 4);
    putLe32(h + 40, 0);
    if (!writeAllAt(fd_, h, sizeof h, 0)) failed_ = true;
  }
  ~WavSink() override { close(); }

  bool write(const int16_t* samples, uint32_t frames) override {
    if (fd_ < 0 || failed_) return false;
    uint8_t buf[kBlockFrames * kFrameBytes];
    uint32_t done = 0;
    while (done < frames) {
      uint32_t n = frames - done < kBlockFrames ? frames - done : kBlockFrames;
      for (uint32_t i = 0; i < n * kOutputChannels; i++) {
        putLe16(buf + 2 * i, static_cast<uint16_t>(samples[done * kOutputChannels + i]));
      }
      if (!append(buf, n)) return false;
      done += n;
    }
    return writeSizes();
  }

  bool silence(uint64_t frames) override {
    if (fd_ < 0 || failed_) return false;
    static const uint8_t kZeros[kSilenceFrames * kFrameBytes] = {};
    while (frames > 0) {
      uint32_t n = frames < kSilenceFrames ? static_cast<uint32_t>(frames) : kSilenceFrames;
      if (!append(kZeros, n)) return false;
      frames -= n;
    }
    return writeSizes();
  }

  void close() override {
    if (fd_ < 0) return;
    writeSizes();
    ::close(fd_);
    fd_ = -1;
  }

 private:
  // Frames of silence written at a time.
  static constexpr uint32_t kSilenceFrames = 4096;

  /// Writes n frames of little-endian bytes after the data so far; false (and failed) when the
  /// file cannot take them or the data chunk would pass its size limit.
  bool append(const uint8_t* bytes, uint32_t n) {
    if (static_cast<uint64_t>(dataBytes_) + n * kFrameBytes > kMaxWavData ||
        !writeAllAt(fd_, bytes, n * kFrameBytes, kWavHeaderBytes + static_cast<uint64_t>(dataBytes_))) {
      failed_ = true;
      return false;
    }
    dataBytes_ += n * kFrameBytes;
    return true;
  }

  /// Writes the RIFF and data sizes for the frames written so far; false on failure.
  bool writeSizes() {
    uint8_t size[4];
    putLe32(size, 36 + dataBytes_);
    bool ok = writeAllAt(fd_, size, 4, 4);
    putLe32(size, dataBytes_);
    ok = ok && writeAllAt(fd_, size, 4, 40);
    if (!ok) failed_ = true;
    return ok;
  }

  int fd_;
  uint32_t dataBytes_ = 0;
  bool failed_ = false;
};

/// The words of text separated by spaces or tabs.
std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

bool AudioSink::silence(uint64_t frames) {
  static const int16_t kZeros[kBlockFrames * kOutputChannels] = {};
  while (frames > 0) {
    uint32_t n = frames < kBlockFrames ? static_cast<uint32_t>(frames) : kBlockFrames;
    if (!write(kZeros, n)) return false;
    frames -= n;
  }
  return true;
}

std::unique_ptr<AudioSink> makeNullSink() { return std::make_unique<NullSink>(); }

std::unique_ptr<AudioSink> makeWavSink(const std::string& path, std::string* error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error != nullptr) *error = "cannot create " + path + ": " + strerror(errno);
    return nullptr;
  }
  return std::make_unique<WavSink>(fd);
}

std::vector<std::string> defaultPipeCommand() {
  return {"aplay", "-q", "-t", "raw", "-f", "S16_LE", "-c", "2", "-r", "44100"};
}

std::unique_ptr<AudioSink> makeSinkFromSetting(const std::string& setting, std::string* error) {
  if (setting.empty() || setting == "null") return makeNullSink();
  if (setting.rfind("wav:", 0) == 0 && setting.size() > 4) {
    return makeWavSink(setting.substr(4), error);
  }
  if (setting == "pipe") return makePipeSink(defaultPipeCommand(), error);
  if (setting.rfind("pipe:", 0) == 0) {
    std::vector<std::string> argv = splitWords(setting.substr(5));
    if (!argv.empty()) return makePipeSink(argv, error);
  }
  if (error != nullptr) *error = "unknown audio sink setting: " + setting;
  return nullptr;
}

std::unique_ptr<AudioSink> makeSinkFromEnvironment() {
  const char* setting = getenv("ZELK_AUDIO_SINK");
  std::string error;
  std::unique_ptr<AudioSink> sink = makeSinkFromSetting(setting != nullptr ? setting : "", &error);
  if (sink == nullptr) {
    fprintf(stderr, "zelk audio: %s; sound is dropped\n", error.c_str());
    sink = makeNullSink();
  }
  return sink;
}

}  // namespace zelk::media
