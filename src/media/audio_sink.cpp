// The null and WAV sinks and the choice of a sink by setting. The WAV sink writes its header
// first with empty sizes and fixes them on close, so a file cut short still opens.
#include "audio_sink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio_format.h"

namespace zelk::media {
namespace {

class NullSink : public AudioSink {
 public:
  bool write(const int16_t*, uint32_t) override { return true; }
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

class WavSink : public AudioSink {
 public:
  explicit WavSink(FILE* file) : file_(file) { writeHeader(); }
  ~WavSink() override { close(); }

  bool write(const int16_t* samples, uint32_t frames) override {
    if (file_ == nullptr || failed_) return false;
    uint8_t buf[kBlockFrames * kFrameBytes];
    uint32_t done = 0;
    while (done < frames) {
      uint32_t n = frames - done < kBlockFrames ? frames - done : kBlockFrames;
      if (static_cast<uint64_t>(dataBytes_) + n * kFrameBytes > kMaxWavData) {
        failed_ = true;
        return false;
      }
      for (uint32_t i = 0; i < n * kOutputChannels; i++) {
        putLe16(buf + 2 * i, static_cast<uint16_t>(samples[done * kOutputChannels + i]));
      }
      if (fwrite(buf, kFrameBytes, n, file_) != n) {
        failed_ = true;
        return false;
      }
      dataBytes_ += n * kFrameBytes;
      done += n;
    }
    return true;
  }

  void close() override {
    if (file_ == nullptr) return;
    writeHeader();
    fclose(file_);
    file_ = nullptr;
  }


 private:
  /// Writes (or rewrites) the 44-byte header for the data written so far; the position is
  /// left at the end of the data.
  void writeHeader() {
    uint8_t h[kWavHeaderBytes];
    memcpy(h, "RIFF", 4);
    putLe32(h + 4, 36 + dataBytes_);
    memcpy(h + 8, "WAVEfmt ", 8);
    putLe32(h + 16, 16);
    putLe16(h + 20, 1);  // PCM
    putLe16(h + 22, kOutputChannels);
    putLe32(h + 24, kOutputRate);
    putLe32(h + 28, kOutputRate * kFrameBytes);
    putLe16(h + 32, kFrameBytes);
    putLe16(h + 34, kOutputBits);
    memcpy(h + 36, "data", 4);
    putLe32(h + 40, dataBytes_);
    if (fseek(file_, 0, SEEK_SET) != 0 || fwrite(h, 1, sizeof h, file_) != sizeof h ||
        fseek(file_, 0, SEEK_END) != 0) {
      failed_ = true;
    }
  }

  FILE* file_;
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

std::unique_ptr<AudioSink> makeNullSink() { return std::make_unique<NullSink>(); }

std::unique_ptr<AudioSink> makeWavSink(const std::string& path, std::string* error) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) {
    if (error != nullptr) *error = "cannot create " + path + ": " + strerror(errno);
    return nullptr;
  }
  return std::make_unique<WavSink>(f);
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
