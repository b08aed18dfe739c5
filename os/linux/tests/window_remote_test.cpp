// Requests of other processes to this one's windows: a peer that connects and stalls does
// not hold up the requests of others, a process of another user gets no answer, and the
// marker a killed process left is removed while a live one's stays. The
// helper processes are forked before this one starts any thread, then released through pipes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wce/dataroot.h"
#include "window_internal.h"
#include "wce/window.h"

namespace {

const int kHeadless = setenv("ZELK_SCREEN", "headless", 1);
const char16_t kClass[] = u"RemoteTarget";

// Exit codes of the helper processes.
enum : int { kFound = 0, kNotFound = 1, kSlow = 2, kNoStart = 3, kAnswered = 4, kUnanswered = 5, kNoUser = 6 };

// Forks a helper that waits for a byte on the pipe's read end, then runs `body` and exits
// with its result (the alarm ends a helper that hangs).
template <typename Body>
pid_t forkHelper(int readFd, Body body) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  alarm(30);
  char byte;
  if (read(readFd, &byte, 1) != 1) _exit(kNoStart);
  _exit(body());
}

// Waits for a helper and returns its exit status (-1 when it did not exit normally).
int exitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A connection to the window listener of process `pid`; -1 when none listens.
int connectTo(int pid) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr;
  socklen_t len = wce::detail::windowListenerAddress(pid, &addr);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// The bytes of a find request for kClass with any title, as another process sends them.
std::vector<uint8_t> findRequest() {
  std::vector<uint8_t> payload;
  auto put32 = [&payload](uint32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    payload.insert(payload.end(), p, p + 4);
  };
  std::u16string cls(kClass);
  put32(static_cast<uint32_t>(cls.size()));
  const auto* text = reinterpret_cast<const uint8_t*>(cls.data());
  payload.insert(payload.end(), text, text + cls.size() * 2);
  put32(0);  // no title
  put32(0);  // empty title text
  std::vector<uint8_t> out;
  uint32_t header[2] = {1, static_cast<uint32_t>(payload.size())};
  const auto* h = reinterpret_cast<const uint8_t*>(header);
  out.insert(out.end(), h, h + sizeof header);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// Helper: finds the window through FindWindowW; slow when it takes longer than the stalled
// peer's connection could be allowed to hold anyone up.
int findThroughFindWindow() {
  auto start = std::chrono::steady_clock::now();
  HWND found = FindWindowW(kClass, nullptr);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!found) return kNotFound;
  return seconds < 5 ? kFound : kSlow;
}

// Helper: drops to another user, sends a well-formed find request to `owner` and reports
// whether an answer came back.
int askAsAnotherUser(int owner) {
  if (setgid(65534) != 0 || setuid(65534) != 0) return kNoUser;
  int fd = connectTo(owner);
  if (fd < 0) return kUnanswered;
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::vector<uint8_t> request = findRequest();
  wce::detail::WindowReply reply{};
  bool answered = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()) &&
                  recv(fd, &reply, sizeof reply, MSG_WAITALL) == static_cast<ssize_t>(sizeof reply);
  close(fd);
  return answered ? kAnswered : kUnanswered;
}

// Forks a process that opens a window (and so its listener and marker), reports on the pipe
// and waits to be killed.
pid_t forkWindowOwner(int readyFd) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  alarm(60);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"MarkerOwner";
  RegisterClassW(&wc);
  HWND w = CreateWindowW(u"MarkerOwner", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (write(readyFd, w != nullptr ? "y" : "n", 1) != 1) _exit(kNoStart);
  for (;;) pause();
}

// Whether the marker of process `pid` is in this data root's marker folder.
bool hasMarker(int pid) {
  return access((wce::platformStateDir() + "/windows/" + std::to_string(pid)).c_str(), F_OK) == 0;
}

// First in the file: its helpers are forked before any test starts a thread here.
TEST(RemoteWindows, MarkersOfKilledProcessesAreRemovedAndLiveOnesKept) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t killed = forkWindowOwner(ready[1]);
  pid_t alive = forkWindowOwner(ready[1]);
  char a = 0, b = 0;
  ASSERT_EQ(read(ready[0], &a, 1), 1);
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  ASSERT_TRUE(a == 'y' && b == 'y') << "both helpers opened their windows";
  ASSERT_TRUE(hasMarker(killed) && hasMarker(alive));
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);
  EXPECT_TRUE(hasMarker(killed)) << "a killed process cannot remove its own marker";
  // A number that a live program holds but that listens for nobody: a reused number.
  std::string reused = wce::platformStateDir() + "/windows/1";
  FILE* f = std::fopen(reused.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  wce::detail::removeStaleWindowMarkers();
  EXPECT_FALSE(hasMarker(killed)) << "the killed process's marker is gone";
  EXPECT_FALSE(hasMarker(1)) << "a marker nobody listens behind is gone";
  EXPECT_TRUE(hasMarker(alive)) << "a live process keeps its marker";
  kill(alive, SIGKILL);
  waitpid(alive, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

TEST(RemoteWindows, AStalledPeerHoldsUpNobodyAndOtherUsersGetNoAnswer) {
  int findPipe[2], userPipe[2];
  ASSERT_EQ(pipe(findPipe), 0);
  ASSERT_EQ(pipe(userPipe), 0);
  int self = static_cast<int>(getpid());
  pid_t finder = forkHelper(findPipe[0], findThroughFindWindow);
  pid_t stranger = forkHelper(userPipe[0], [self] { return askAsAnotherUser(self); });

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = kClass;
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND w = CreateWindowW(kClass, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);

  // A peer of the same user that sends half a header and then nothing.
  int stalled = connectTo(self);
  ASSERT_GE(stalled, 0) << "the window's process listens";
  ASSERT_EQ(send(stalled, "\x01\x00\x00\x00", 4, MSG_NOSIGNAL), 4);

  ASSERT_EQ(write(findPipe[1], "g", 1), 1);
  EXPECT_EQ(exitStatus(finder), kFound) << "another process finds the window while a peer stalls";

  ASSERT_EQ(write(userPipe[1], "g", 1), 1);
  int asStranger = exitStatus(stranger);
  if (geteuid() == 0) {
    EXPECT_EQ(asStranger, kUnanswered) << "a process of another user gets no answer";
  } else {
    EXPECT_EQ(asStranger, kNoUser) << "only root can start a process of another user";
  }
  close(stalled);
  DestroyWindow(w);
}

}  // namespace
