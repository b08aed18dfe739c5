// Single instance across two real processes, through the real start-up: the first holds the
// mutex and the "Zelk_NativeUI" window; a second start ("zelk -ginstall URL") hands the URL
// over and ends, one without a URL only brings the first to the front, and one with another
// command ("-list"), before the first has a window or after, is refused in words. The second process is
// forked before the first creates any thread or window, so it starts as clean as a new program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_files.h"
#include "wce/dataroot.h"
#include "wce/screen.h"
#include "zelk_mainwnd.h"
#include "zelk_os.h"
#include "zelk_window_links.h"

namespace {

using namespace std::chrono_literals;
using wce_test::readHostFile;

const int kHeadless = setenv("ZELK_SCREEN", "headless", 1);

std::mutex gLock;
std::vector<std::string> gUrls;
std::atomic<int> gActivations{0};

// The running instance's window: takes the hand-over and counts activations.
LRESULT formProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) return OPL_ui_receiveInstallHandOver(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) ++gActivations;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

const char16_t kInstanceName[] = u"Zelk_NativeUI";

// Runs a second start in a forked child once the first is ready: the start-up with the
// command line `args`; the exit status is its result, 0 or 1 (4 for any other; a start that
// wrongly went on to run a VM is ended by the alarm).
pid_t startSecond(int readyFd, std::vector<std::u16string> args, const std::string& output = "") {
  pid_t pid = fork();
  if (pid != 0) return pid;
  alarm(20);
  if (!output.empty() && !freopen(output.c_str(), "w", stderr)) _exit(5);  // where refusals go
  char byte;
  if (read(readyFd, &byte, 1) != 1) _exit(3);
  OPL_ui_linkWithPort();
  std::vector<WCHAR*> argv;
  for (std::u16string& a : args) argv.push_back(&a[0]);
  int result = OPL_os_main(static_cast<int>(argv.size()), argv.data());
  _exit(result == 0 || result == 1 ? result : 4);
}

// Waits for a child and returns its exit status (-1 when it did not exit normally).
int exitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstanceTest, ASecondStartHandsItsUrlToTheFirstAndEnds) {
  char root[] = "/tmp/zelk-instance-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  setenv("ZELK_DATA_ROOT", root, 1);
  int withUrl[2], withoutUrl[2], beforeWindow[2], withWindow[2];
  ASSERT_EQ(pipe(withUrl), 0);
  ASSERT_EQ(pipe(withoutUrl), 0);
  ASSERT_EQ(pipe(beforeWindow), 0);
  ASSERT_EQ(pipe(withWindow), 0);
  pid_t handOver = startSecond(withUrl[0], {u"zelk.exe", u"-ginstall", u"wsp://example.com/game.jad"});
  pid_t bringForward = startSecond(withoutUrl[0], {u"zelk.exe"});
  std::string early = std::string(root) + "/early.txt", late = std::string(root) + "/late.txt";
  pid_t listEarly = startSecond(beforeWindow[0], {u"zelk.exe", u"-list"}, early);
  pid_t listLate = startSecond(withWindow[0], {u"zelk.exe", u"-list"}, late);

  OPL_ui_linkWithPort();
  void* none = reinterpret_cast<void*>(1);
  ASSERT_EQ(OPL_os_checkSingleInstance(kInstanceName, &none), 1) << "the first start owns the mutex";
  EXPECT_EQ(none, nullptr);
  // A headless start that has no window yet still holds the data root: a second start
  // refuses in words instead of running beside it.
  ASSERT_EQ(write(beforeWindow[1], "g", 1), 1);
  EXPECT_EQ(exitStatus(listEarly), 1) << "a second start without a window to hand over to fails";
  EXPECT_NE(readHostFile(early).find("Another runtime holds the data root " + std::string(root)), std::string::npos)
      << readHostFile(early);
  MainWindowHooks hooks{};
  hooks.postInstallRequest = [](const char* url) {
    std::lock_guard<std::mutex> lock(gLock);
    gUrls.push_back(url);
  };
  OPL_ui_setHooks(&hooks);
  std::promise<HWND> made;
  std::thread ui([&made] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = formProc;
    wc.lpszClassName = kInstanceName;
    RegisterClassW(&wc);
    HWND form = CreateWindowW(kInstanceName, u"", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    made.set_value(form);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
    DestroyWindow(form);
  });
  HWND form = made.get_future().get();
  ASSERT_NE(form, nullptr);

  ASSERT_EQ(write(withUrl[1], "g", 1), 1);
  EXPECT_EQ(exitStatus(handOver), 0) << "the second start ended after the hand-over";
  {
    std::lock_guard<std::mutex> lock(gLock);
    EXPECT_EQ(gUrls, std::vector<std::string>{"http://example.com/game.jad"});
  }

  // Another application takes the screen; a plain second start brings the first back.
  wce::injectActivation(false);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  int before = gActivations;
  ASSERT_EQ(write(withoutUrl[1], "g", 1), 1);
  EXPECT_EQ(exitStatus(bringForward), 0);
  EXPECT_EQ(GetForegroundWindow(), form) << "the first instance came to the front";
  EXPECT_GT(gActivations.load(), before);
  {
    std::lock_guard<std::mutex> lock(gLock);
    EXPECT_EQ(gUrls.size(), 1u) << "nothing is handed over without a URL";
  }

  // A command the running instance cannot take is refused in words too.
  ASSERT_EQ(write(withWindow[1], "g", 1), 1);
  EXPECT_EQ(exitStatus(listLate), 1);
  EXPECT_NE(readHostFile(late).find("Another runtime holds the data root"), std::string::npos) << readHostFile(late);

  PostMessageW(form, WM_QUIT, 0, 0);
  PostMessageW(form, WM_CLOSE, 0, 0);
  ui.join();
}

}  // namespace
