// A headless run driven by an input script file named by the setting ZELK_INPUT_SCRIPT, as a
// whole-runtime test would drive it: the script waits for the main window, then its keys,
// taps, turns, storage cards and the final close reach the VM as event words and hooks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "zelk_events.h"
#include "zelk_eventword.h"
#include "zelk_mainwnd.h"
#include "zelk_vmport.h"

namespace {

using namespace std::chrono_literals;
namespace ew = eventword;

int32_t gRing[kEventRingSize];
int32_t gWrite = 0, gRead = 0;
uint8_t gSignalled = 0;
uint32_t gPending = 0;
std::atomic<int> gShutdowns{0};
std::vector<std::string> gRoots;

TEST(MainWindowScriptTest, AScriptFileDrivesTheMainWindow) {
  setenv("ZELK_SCREEN", "headless", 1);
  char path[] = "/tmp/zelk-script-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char script[] =
      "wait-window Halvoran Zelk MIDP 2.0\n"
      "key up\n"
      "key 5 down 53\n"
      "key 5 up\n"
      "tap 3 4\n"
      "orientation 90\n"
      "orientation 0\n"
      "card-add \\Storage Card\n"
      "sleep 50\n"
      "close\n";
  ASSERT_EQ(write(fd, script, sizeof script - 1), static_cast<ssize_t>(sizeof script - 1));
  close(fd);
  setenv("ZELK_INPUT_SCRIPT", path, 1);

  ZelkVmPort port{};
  port.requestShutdown = [] { ++gShutdowns; };
  Zelk_setVmPort(&port);
  NativeEventQueueView view{gRing, &gWrite, &gRead, &gSignalled, &gPending};
  OPL_os_registerEventQueue(&view);
  MainWindowHooks hooks{};
  hooks.rootChanged = [](int removed, LPCWSTR p, LPCWSTR) {
    std::string s = std::to_string(removed) + " ";
    for (; *p; ++p) s += static_cast<char>(*p);
    gRoots.push_back(s);
  };
  OPL_ui_setHooks(&hooks);
  OPL_ui_start();

  auto until = std::chrono::steady_clock::now() + 20s;
  while (gShutdowns == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(gShutdowns, 1) << "the script's close ended the runtime";
  std::vector<int32_t> words;
  for (int32_t w; (w = Zelk_nextEventWord(&view)) != -1;) words.push_back(w);
  std::vector<int32_t> expected = {ew::keyPressed(-1), ew::keyReleased(-1), ew::keyPressed('5'), ew::character('5'),
                                   ew::keyReleased('5'), ew::pointer(1, 3, 4), ew::pointer(2, 3, 4),
                                   ew::orientation(1), ew::orientation(0)};
  EXPECT_EQ(words, expected);
  EXPECT_EQ(gRoots, std::vector<std::string>{"0 \\Storage Card"});
  OPL_ui_shutdown();
  unlink(path);
}

}  // namespace
