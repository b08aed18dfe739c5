// The sink that feeds a host player (for example aplay or pacat) through a pipe. The player is
// found along PATH and started with posix_spawn and an argument vector, never through a shell;
// a player that goes away makes the sink drop its output instead of raising SIGPIPE. A live
// player must be fed without gaps, so it is fed silence for a while after the sound stops;
// when the mixer then sleeps, the pipe is closed (the player plays what it holds and ends)
// and the next sound starts the player again.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "audio_format.h"
#include "audio_sink.h"

extern char** environ;

namespace zelk::media {
namespace {

/// Starts program (argv naming it) with its standard input fed from a new pipe: the pipe's
/// write end, or -1 with the reason in error.
int spawnPlayer(const std::string& program, const std::vector<std::string>& argv, pid_t* pid,
                std::string* error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    if (error != nullptr) *error = std::string("pipe: ") + strerror(errno);
    return -1;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  int rc = posix_spawn(pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    if (error != nullptr) *error = "cannot start " + argv[0] + ": " + strerror(rc);
    return -1;
  }
  return fds[1];
}

class PipeSink : public AudioSink {
 public:
  PipeSink(std::string program, std::vector<std::string> argv, pid_t pid, int fd)
      : program_(std::move(program)), argv_(std::move(argv)), pid_(pid), fd_(fd) {}
  ~PipeSink() override { close(); }

  bool write(const int16_t* samples, uint32_t frames) override {
    if (closed_ || failed_ || !ensureStream()) return false;
    uint8_t buf[kBlockFrames * 4];
    uint32_t done = 0;
    while (done < frames && !failed_) {
      uint32_t n = frames - done < kBlockFrames ? frames - done : kBlockFrames;
      for (uint32_t i = 0; i < n * 2; i++) {
        uint16_t v = static_cast<uint16_t>(samples[done * 2 + i]);
        buf[2 * i] = static_cast<uint8_t>(v);
        buf[2 * i + 1] = static_cast<uint8_t>(v >> 8);
      }
      failed_ = !writeAll(buf, n * 4);
      done += n;
    }
    return !failed_;
  }

  bool silence(uint64_t frames) override {
    if (closed_ || failed_) return false;
    // An ended stream stays ended: the time went by without it, and the next sound starts
    // the player afresh.
    if (fd_ < 0) return true;
    static const uint8_t kZeros[kBlockFrames * 4] = {};
    while (frames > 0 && !failed_) {
      uint32_t n = frames < kBlockFrames ? static_cast<uint32_t>(frames) : kBlockFrames;
      failed_ = !writeAll(kZeros, n * 4);
      frames -= n;
    }
    return !failed_;
  }

  uint32_t quietBlocksFed() const override { return kQuietBlocksFed; }

  void pause() override { endStream(false); }

  void close() override {
    if (closed_) return;
    closed_ = true;
    endStream(true);
  }

 private:
  // Silent blocks fed after the sound stops (2 s): longer than a player's buffer, so that what
  // it holds when its stream ends is silence, and a sound soon after goes on in the same stream.
  static constexpr uint32_t kQuietBlocksFed = 200;

  /// Starts the player again when its stream has ended; false (and failed) when it cannot.
  bool ensureStream() {
    if (fd_ >= 0) return true;
    reap(false);
    std::string error;
    fd_ = spawnPlayer(program_, argv_, &pid_, &error);
    if (fd_ < 0) failed_ = true;
    return fd_ >= 0;
  }

  /// Closes the pipe: the player plays what it holds and ends. When `wait`, the player is
  /// reaped now; else when the stream starts again or the sink closes.
  void endStream(bool wait) {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    if (wait) reap(true);
  }

  /// Writes all len bytes with SIGPIPE held back on this thread; false when the reader is gone.
  bool writeAll(const uint8_t* p, size_t len) {
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    bool ok = true;
    while (len > 0) {
      ssize_t n = ::write(fd_, p, len);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      p += n;
      len -= static_cast<size_t>(n);
    }
    if (!ok && errno == EPIPE) {
      // The broken pipe raised SIGPIPE for this thread; take it before the mask comes back.
      timespec zero = {0, 0};
      sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
  }

  /// Reaps the player of an ended stream, when there is one: when `patient` it is given up to
  /// two seconds to finish what it holds; else (an older stream's player, holding silence
  /// only) it is ended at once.
  void reap(bool patient) {
    if (pid_ <= 0) return;
    for (int i = 0; patient && i < 200; i++) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      timespec t = {0, 10 * 1000 * 1000};
      nanosleep(&t, nullptr);
    }
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }

  std::string program_;
  std::vector<std::string> argv_;
  pid_t pid_;
  int fd_;  // -1 while the stream has ended
  bool failed_ = false;
  bool closed_ = false;
};

/// The path of program: as given when it names a path, else the first executable of that name
/// along PATH; empty when there is none. Checked here so that a missing player is reported
/// at once, also where the spawn cannot report a failed exec.
std::string findProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    return access(program.c_str(), X_OK) == 0 ? program : std::string();
  }
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr && *path != 0 ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

}  // namespace

std::unique_ptr<AudioSink> makePipeSink(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty()) {
    if (error != nullptr) *error = "no player program given";
    return nullptr;
  }
  std::string program = findProgram(argv[0]);
  if (program.empty()) {
    if (error != nullptr) *error = "cannot find the player program " + argv[0];
    return nullptr;
  }
  pid_t pid = 0;
  int fd = spawnPlayer(program, argv, &pid, error);
  if (fd < 0) return nullptr;
  return std::make_unique<PipeSink>(program, argv, pid, fd);
}

}  // namespace zelk::media
