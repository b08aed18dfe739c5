// Starts the browser of a platform request (see net_launch.h).
#include "net_launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "wce/kernel.h"
#include "wce/text.h"
#include "wce/window.h"

extern char** environ;

namespace {

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string utf8(LPCWSTR s) { return wce::toUtf8(s); }

// One line on the debug output.
void logLine(const std::u16string& text) { OutputDebugStringW((text + u"\n").c_str()); }

// Starts program with target as its one argument, or with none when target is null; false
// when it cannot be started. The child is reaped by a thread of its own.
bool spawnBrowser(const char* program, const std::string* target) {
  char* argv[] = {const_cast<char*>(program), target ? const_cast<char*>(target->c_str()) : nullptr, nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // the browser is not left a zombie
  return true;
}

}  // namespace

extern "C" int32_t OPL_os_launchBrowser(LPCWSTR url) {
  const char* program = std::getenv("ZELK_BROWSER");
  std::u16string line = u"browser request: ";
  line += url;
  if (!program || !*program) {
    logLine(line + u" (no browser set)");
    return 0;
  }
  logLine(line);
  std::string target = utf8(url);
  if (!spawnBrowser(program, &target)) {
    MessageBoxW(nullptr, u"PIE Invoke error", u"Sorry", MB_OK | MB_ICONINFORMATION);
    return -1;
  }
  return 0;
}

extern "C" int32_t OPL_os_openBrowser() {
  const char* program = std::getenv("ZELK_BROWSER");
  if (!program || !*program) {
    logLine(u"browser start (no browser set)");
    return kBrowserNotSet;
  }
  logLine(u"browser start");
  return spawnBrowser(program, nullptr) ? kBrowserStarted : kBrowserFailed;
}
