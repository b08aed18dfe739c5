// Input scripts: a small line language that replays platform input into the window system,
// for headless runs of the whole runtime (see runInputScript in wce/screen.h).
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "wce/screen.h"
#include "window_internal.h"

namespace wce {
namespace {

// Parses a decimal or 0x-hex integer; false when the text is not one.
bool parseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 0);
  if (*end) return false;
  *value = static_cast<int>(v);
  return true;
}

// Waits up to 10 s for a top-level window with that title.
bool waitForWindow(const std::u16string& title) {
  for (int i = 0; i < 1000; ++i) {
    for (auto& w : detail::topLevelWindows()) {
      std::lock_guard<std::mutex> lock(detail::windowLock());
      if (w->title == title && w->visible) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Runs one command line; false with *error for a bad line.
bool runLine(const std::string& line, std::string* error) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  std::string rest;
  std::getline(in, rest);
  size_t start = rest.find_first_not_of(' ');
  rest = start == std::string::npos ? "" : rest.substr(start);
  std::istringstream args(rest);
  auto fail = [&](const char* why) {
    *error = std::string(why) + ": " + line;
    return false;
  };
  if (cmd == "wait-window") {
    if (!waitForWindow(detail::fromUtf8(rest))) return fail("no such window");
  } else if (cmd == "sleep") {
    int ms;
    if (!parseInt(rest, &ms) || ms < 0) return fail("bad time");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  } else if (cmd == "key") {
    std::string name, phase, ch;
    args >> name >> phase >> ch;
    int vk = virtualKeyByName(name);
    if (vk <= 0) return fail("unknown key");
    int code = 0;
    if (!ch.empty() && !parseInt(ch, &code)) code = static_cast<unsigned char>(ch[0]);
    if (phase.empty() || phase == "down") injectKey(vk, true, static_cast<char16_t>(code));
    if (phase.empty() || phase == "up") injectKey(vk, false);
    if (!phase.empty() && phase != "down" && phase != "up") return fail("key phase is down or up");
  } else if (cmd == "char") {
    int code;
    if (!parseInt(rest, &code)) {
      std::u16string text = detail::fromUtf8(rest);
      if (text.empty()) return fail("no character");
      code = text[0];
    }
    injectChar(static_cast<char16_t>(code));
  } else if (cmd == "press" || cmd == "move" || cmd == "release" || cmd == "tap") {
    std::string xs, ys;
    args >> xs >> ys;
    int x, y;
    if (!parseInt(xs, &x) || !parseInt(ys, &y)) return fail("bad point");
    if (cmd == "press" || cmd == "tap") injectPointer(Pointer::kDown, x, y);
    if (cmd == "move") injectPointer(Pointer::kMove, x, y);
    if (cmd == "release" || cmd == "tap") injectPointer(Pointer::kUp, x, y);
  } else if (cmd == "activate" || cmd == "deactivate") {
    injectActivation(cmd == "activate");
  } else if (cmd == "orientation") {
    int degrees;
    if (!parseInt(rest, &degrees) || !injectOrientation(degrees)) return fail("bad orientation");
  } else if (cmd == "card-add" || cmd == "card-remove") {
    if (rest.empty()) return fail("no path");
    injectStorageCard(cmd == "card-add", detail::fromUtf8(rest));
  } else if (cmd == "msgbox") {
    int answer = rest == "yes" ? IDYES : rest == "no" ? IDNO : rest == "ok" ? IDOK : rest == "cancel" ? IDCANCEL : 0;
    if (!answer) return fail("answer is yes, no, ok or cancel");
    queueMessageBoxAnswer(answer);
  } else if (cmd == "close") {
    injectClose();
  } else {
    return fail("unknown command");
  }
  return true;
}

}  // namespace

int virtualKeyByName(const std::string& name) {
  static const struct {
    const char* name;
    int vk;
  } kNames[] = {
      {"back", VK_BACK}, {"backspace", VK_BACK}, {"tab", VK_TAB}, {"return", VK_RETURN},
      {"enter", VK_RETURN}, {"shift", VK_SHIFT}, {"control", VK_CONTROL}, {"escape", VK_ESCAPE},
      {"space", VK_SPACE}, {"left", VK_LEFT}, {"up", VK_UP}, {"right", VK_RIGHT}, {"down", VK_DOWN},
      {"f1", VK_F1}, {"f2", VK_F2}, {"f3", VK_F3}, {"f4", VK_F4}, {"f8", VK_F8}, {"f9", VK_F9},
      {"action", VK_ACTION},
  };
  for (const auto& n : kNames) {
    if (name == n.name) return n.vk;
  }
  if (name.size() == 1) {
    char c = name[0];
    if (c >= '0' && c <= '9') return c;
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c;
  }
  int vk;
  if (name.size() > 2 && name[0] == '0' && parseInt(name, &vk) && vk > 0 && vk < 256) return vk;
  return 0;
}

bool runInputScript(const std::string& text, std::string* error) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (!runLine(line.substr(line.find_first_not_of(" \t")), error)) return false;
  }
  return true;
}

void startInputScriptFromSetting() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* path = std::getenv("ZELK_INPUT_SCRIPT");
    if (!path || !*path) return;
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string script = text.str();
    std::thread([script] {
      std::string error;
      if (!runInputScript(script, &error)) std::fprintf(stderr, "input script: %s\n", error.c_str());
    }).detach();
  });
}

}  // namespace wce
