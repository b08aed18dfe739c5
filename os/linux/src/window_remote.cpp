// Windows across processes: every process with a top-level window listens on a Unix socket
// named after its data root and process id (abstract namespace, so long data-root paths
// do not matter) and leaves a marker file in the data root's platform folder. FindWindowW
// asks the other processes in turn; WM_COPYDATA and SetForegroundWindow travel as requests
// that the owner's listener turns into the local calls. Only processes of the same user are
// served, each connection on a thread of its own with a time-out, so a peer that connects
// and stalls holds up nobody else.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "wce/dataroot.h"
#include "window_internal.h"

namespace wce {
namespace detail {
namespace {

enum : uint32_t { kOpFind = 1, kOpCopyData = 2, kOpForeground = 3 };
constexpr uint32_t kMaxPayload = 1u << 20;
constexpr int kReplySeconds = 10;
// How long a served connection may take to deliver its request and take the reply.
constexpr int kServeSeconds = 2;
// Connections served at once; more wait in the listen backlog until one ends.
constexpr int kMaxServing = 8;

struct Header {
  uint32_t op;
  uint32_t length;
};

// The folder of the marker files of listening processes.
std::string markerDir() {
  std::string dir = platformStateDir() + "/windows";
  makeDirectories(dir);
  return dir;
}

}  // namespace

socklen_t windowListenerAddress(int pid, sockaddr_un* addr) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : dataRoot()) hash = (hash ^ c) * 16777619u;
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  int n = std::snprintf(addr->sun_path + 1, sizeof addr->sun_path - 1, "zelk-windows-%08x-%d", hash, pid);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

namespace {

// Reads exactly `size` bytes; false on end of stream or error.
bool readAll(int fd, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size) {
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes all bytes; false on error.
bool writeAll(int fd, const void* data, size_t size) {
  auto* p = static_cast<const uint8_t*>(data);
  while (size) {
    ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A little reader over a request payload that refuses to run past its end.
class Payload {
 public:
  explicit Payload(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  template <typename T>
  bool get(T* value) {
    if (bytes_.size() - pos_ < sizeof(T)) return false;
    std::memcpy(value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool getText(std::u16string* text) {
    uint32_t n;
    if (!get(&n) || n > (bytes_.size() - pos_) / 2) return false;
    text->resize(n);
    if (n) std::memcpy(&(*text)[0], bytes_.data() + pos_, n * 2);
    pos_ += n * 2;
    return true;
  }
  bool getBytes(uint32_t n, std::vector<uint8_t>* out) {
    if (n > bytes_.size() - pos_) return false;
    out->assign(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
    pos_ += n;
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// Appends plain values and counted UTF-16 strings to a request.
template <typename T>
void put(std::vector<uint8_t>* out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out->insert(out->end(), p, p + sizeof(T));
}
void putText(std::vector<uint8_t>* out, const std::u16string& text) {
  put(out, static_cast<uint32_t>(text.size()));
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  out->insert(out->end(), p, p + text.size() * 2);
}

// The local window a remote id names, or null (ids are handle values of this process).
HWND localWindowOf(uint64_t id) {
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
  auto w = findWindow(hwnd);
  return w && !w->remote && !w->parent ? w->handle : nullptr;
}

}  // namespace

// Serves one request of another process.
WindowReply serveWindowRequest(uint32_t op, const std::vector<uint8_t>& bytes) {
  Payload in(bytes);
  WindowReply reply{0, 0};
  if (op == kOpFind) {
    std::u16string cls, title;
    uint32_t hasTitle;
    if (!in.getText(&cls) || !in.get(&hasTitle) || !in.getText(&title)) return reply;
    HWND found = findLocalWindow(cls, hasTitle ? &title : nullptr);
    reply = WindowReply{found ? 1 : 0, reinterpret_cast<uintptr_t>(found)};
  } else if (op == kOpCopyData) {
    uint64_t id, dwData;
    uint32_t size;
    std::vector<uint8_t> data;
    if (!in.get(&id) || !in.get(&dwData) || !in.get(&size) || !in.getBytes(size, &data)) return reply;
    HWND target = localWindowOf(id);
    if (!target) return reply;
    COPYDATASTRUCT cds{static_cast<DWORD_PTR>(dwData), size, data.empty() ? nullptr : data.data()};
    reply.result = SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  } else if (op == kOpForeground) {
    uint64_t id;
    if (!in.get(&id)) return reply;
    HWND target = localWindowOf(id);
    reply.result = target ? SetForegroundWindow(target) : 0;
  }
  return reply;
}

namespace {

// Whether the peer of a connected socket runs as this process's user.
bool peerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  return cred.uid == ::geteuid();
}

std::mutex gServingLock;
std::condition_variable gServingDone;
int gServing = 0;

// Reads one request from a connection, answers it and closes the connection.
void serveConnection(int fd) {
  timeval tv{kServeSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  Header h;
  std::vector<uint8_t> bytes;
  if (readAll(fd, &h, sizeof h) && h.length <= kMaxPayload) {
    bytes.resize(h.length);
    if (readAll(fd, bytes.data(), bytes.size())) {
      WindowReply r = serveWindowRequest(h.op, bytes);
      writeAll(fd, &r, sizeof r);
    }
  }
  ::close(fd);
  std::lock_guard<std::mutex> lock(gServingLock);
  --gServing;
  gServingDone.notify_one();
}

// Accepts connections for the life of the process and serves each on a thread of its own.
void listenLoop(int server) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(gServingLock);
      gServingDone.wait(lock, [] { return gServing < kMaxServing; });
    }
    int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
        if (errno == EMFILE || errno == ENFILE) ::usleep(10000);
        continue;
      }
      return;
    }
    if (!peerIsSameUser(fd)) {
      ::close(fd);
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(gServingLock);
      ++gServing;
    }
    try {
      std::thread(serveConnection, fd).detach();
    } catch (const std::system_error&) {
      ::close(fd);
      std::lock_guard<std::mutex> lock(gServingLock);
      --gServing;
    }
  }
}

std::string gMarker;

// Removes this process's marker file at exit.
void removeMarker() {
  if (!gMarker.empty()) ::unlink(gMarker.c_str());
}

// Sends one request to process `pid`; false when it cannot be reached.
bool request(int pid, uint32_t op, const std::vector<uint8_t>& payload, WindowReply* reply) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  timeval tv{kReplySeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_un addr;
  socklen_t len = windowListenerAddress(pid, &addr);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
  Header h{op, static_cast<uint32_t>(payload.size())};
  ok = ok && writeAll(fd, &h, sizeof h) && writeAll(fd, payload.data(), payload.size()) &&
       readAll(fd, reply, sizeof *reply);
  ::close(fd);
  return ok;
}

}  // namespace

bool windowListenerAnswers(int pid) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;  // cannot tell: keep the marker
  sockaddr_un addr;
  socklen_t len = windowListenerAddress(pid, &addr);
  bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 || errno == EAGAIN ||
                 errno == EINPROGRESS;
  ::close(fd);
  return answers;
}

void removeStaleWindowMarkers() {
  std::string dir = markerDir();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent64* e = ::readdir64(d)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    // A marker is written only after its listener listens, so a marker nobody listens behind
    // is one a killed process left (its number may since belong to another program).
    if (pid > 0 && *end == 0 && pid != ::getpid() && !windowListenerAnswers(static_cast<int>(pid))) {
      stale.push_back(dir + "/" + e->d_name);
    }
  }
  ::closedir(d);
  for (const std::string& path : stale) ::unlink(path.c_str());
}

void ensureWindowListener() {
  static std::once_flag once;
  std::call_once(once, [] {
    removeStaleWindowMarkers();
    int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) return;
    sockaddr_un addr;
    socklen_t len = windowListenerAddress(static_cast<int>(::getpid()), &addr);
    if (::bind(server, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(server, 8) != 0) {
      ::close(server);
      return;
    }
    gMarker = markerDir() + "/" + std::to_string(::getpid());
    if (FILE* f = std::fopen(gMarker.c_str(), "w")) std::fclose(f);
    std::atexit(removeMarker);
    std::thread(listenLoop, server).detach();
  });
}

HWND findRemoteWindow(const std::u16string& className, const std::u16string* title) {
  std::string dir = markerDir();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return nullptr;
  std::vector<int> pids;
  // readdir64: on a 32-bit device over a 64-bit file system plain readdir fails with
  // EOVERFLOW on the large directory offsets and lists nothing.
  while (dirent64* e = ::readdir64(d)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (pid > 0 && *end == 0 && pid != ::getpid()) pids.push_back(static_cast<int>(pid));
  }
  ::closedir(d);
  std::vector<uint8_t> payload;
  putText(&payload, className);
  put(&payload, static_cast<uint32_t>(title ? 1 : 0));
  putText(&payload, title ? *title : std::u16string());
  for (int pid : pids) {
    WindowReply reply;
    if (!request(pid, kOpFind, payload, &reply)) {
      // Nobody listens there any more: the process ended without removing its marker.
      if (!windowListenerAnswers(pid)) ::unlink((dir + "/" + std::to_string(pid)).c_str());
      continue;
    }
    if (reply.result == 1) return addRemoteWindow(pid, reply.extra, className);
  }
  return nullptr;
}

LRESULT sendRemoteCopyData(const Window& window, WPARAM, const COPYDATASTRUCT* data) {
  if (!data || (data->cbData && !data->lpData) || data->cbData > kMaxPayload - 64) return 0;
  std::vector<uint8_t> payload;
  put(&payload, window.remoteId);
  put(&payload, static_cast<uint64_t>(data->dwData));
  put(&payload, static_cast<uint32_t>(data->cbData));
  const auto* p = static_cast<const uint8_t*>(data->lpData);
  payload.insert(payload.end(), p, p + data->cbData);
  WindowReply reply;
  return request(window.remotePid, kOpCopyData, payload, &reply) ? static_cast<LRESULT>(reply.result) : 0;
}

BOOL foregroundRemote(const Window& window) {
  std::vector<uint8_t> payload;
  put(&payload, window.remoteId);
  WindowReply reply;
  return request(window.remotePid, kOpForeground, payload, &reply) && reply.result ? TRUE : FALSE;
}

}  // namespace detail
}  // namespace wce
