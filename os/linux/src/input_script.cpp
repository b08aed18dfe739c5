// Input scripts: a small line language that replays platform input into the window system,
// for headless runs of the whole runtime (see runInputScript in wce/screen.h).
#include <atomic>
#include <cassert>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "wce/screen.h"
#include "window_internal.h"

namespace wce {
namespace {

constexpr int kSettleMs = 2000;

// Gives the text of "describe"; null until a window that can describe itself registers.
std::atomic<std::string (*)()> gDescriber{nullptr};
// How long a close waits for the first screen to show.
constexpr int kCloseWaitMs = 120000;

// Ends a run whose script failed: a scripted run without its input would wait for keys that
// never come. The window's close ends it in order, with the failure status.
void endFailedRun(const std::string& error) { endRunInOrder("input script", error, kScriptFailureStatus); }

// Appends what the registered describer reports, and a separator line, to a host file.
bool appendDescription(const std::string& hostPath) {
  std::string (*describe)() = gDescriber.load();
  std::ofstream out(hostPath, std::ios::app | std::ios::binary);
  if (!out) return false;
  out << (describe ? describe() : std::string("no describer\n")) << "---\n";
  return static_cast<bool>(out);
}

// Polls the registered describer until its report holds text, for up to ms milliseconds;
// false when it never does. The last report is left in *lastShown.
bool waitForText(const std::string& text, int ms, std::string* lastShown) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    std::string (*describe)() = gDescriber.load();
    if (describe) *lastShown = describe();
    // What the form window shows counts once its screen takes input.
    if (describe && lastShown->find(text) != std::string::npos && screenTakesInput(nullptr)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Parses a decimal or 0x-hex integer; false when the text is not one.
bool parseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 0);
  if (*end) return false;
  *value = static_cast<int>(v);
  return true;
}

// Reads a character argument: a single character is itself ("1" is the digit one), a longer
// text a decimal or 0x-hex code; false when it is neither or beyond U+FFFF.
bool parseCharacter(const std::string& text, int* value) {
  std::u16string chars = detail::fromUtf8(text);
  if (chars.size() == 1) {
    *value = chars[0];
    return true;
  }
  return parseInt(text, value) && *value >= 0 && *value <= 0xFFFF;
}

// The character a key of that name makes by itself (0 for keys that make none): a digit or a
// letter named by itself is that character as written, a key named by its code the lower-case
// letter or digit, and return, tab, backspace, escape and space their control characters.
int keyCharacter(const std::string& name, int vk) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return name[0];
  if (vk >= '0' && vk <= '9') return vk;
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
  switch (vk) {
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_BACK: return '\b';
    case VK_ESCAPE: return 0x1B;
    case VK_SPACE: return ' ';
    default: return 0;
  }
}

// Waits up to 10 s for a shown top-level window with that title in the foreground that takes
// input.
bool waitForWindow(const std::u16string& title) {
  for (int i = 0; i < 1000; ++i) {
    for (auto& w : detail::topLevelWindows()) {
      HWND shown = nullptr;
      {
        std::lock_guard<std::mutex> lock(detail::windowLock());
        if (w->title == title && w->visible) shown = w->handle;
      }
      // Shown is not enough: keys that follow go to the foreground window, which it may not
      // be yet, and the screen it shows may still be in the making.
      if (shown && GetForegroundWindow() == shown && screenTakesInput(shown)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Writes the headless screen to a host file as a binary PPM (P6, 8 bits a channel, each RGB565
// channel widened by repeating its top bits, so that the 565 value is the top bits of each
// byte); false when the file cannot be written.
bool writeScreenshot(const std::string& path) {
  // One copy taken under one lock: a screen that changes meanwhile cannot tear the picture.
  int w = 0, h = 0;
  std::vector<uint16_t> frame = headless::frame(&w, &h);
  assert(frame.size() == static_cast<size_t>(w) * h && "the frame covers the screen");
  std::string data = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  data.reserve(data.size() + frame.size() * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint16_t p = frame[static_cast<size_t>(y) * w + x];
      unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
      data += static_cast<char>(r << 3 | r >> 2);
      data += static_cast<char>(g << 2 | g >> 4);
      data += static_cast<char>(b << 3 | b >> 2);
    }
  }
  // Written beside and renamed, so that a reader never sees half a picture.
  std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out.write(data.data(), static_cast<std::streamsize>(data.size()))) return false;
  }
  return std::rename(part.c_str(), path.c_str()) == 0;
}

// Reads one command line into *out; false with *error for a bad line.
bool parseLine(const std::string& line, ScriptCommand* out, std::string* error) {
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
  *out = ScriptCommand{};
  out->name = cmd;
  if (cmd == "wait-window") {
    out->text = detail::fromUtf8(rest);
  } else if (cmd == "sleep") {
    if (!parseInt(rest, &out->a) || out->a < 0 || out->a > 600000) return fail("bad time");
  } else if (cmd == "wait-text") {
    std::string ms;
    args >> ms;
    if (!parseInt(ms, &out->a) || out->a < 0 || out->a > 600000) return fail("bad time");
    std::string text;
    std::getline(args, text);
    if (text.size() < 2 || text[0] != ' ') return fail("no text");
    out->text = detail::fromUtf8(text.substr(1));
  } else if (cmd == "key") {
    std::string name, phase, ch;
    args >> name >> phase >> ch;
    out->a = virtualKeyByName(name);
    if (out->a <= 0) return fail("unknown key");
    if (!phase.empty() && phase != "down" && phase != "up") return fail("key phase is down or up");
    out->b = phase.empty() ? 2 : phase == "down" ? 1 : 0;
    // Without a character the key carries its own, as a key of a real keyboard does.
    if (ch.empty()) out->c = keyCharacter(name, out->a);
    else if (!parseCharacter(ch, &out->c)) return fail("bad character");
  } else if (cmd == "char") {
    if (rest.empty()) return fail("no character");
    if (!parseCharacter(rest, &out->a)) return fail("bad character");
  } else if (cmd == "press" || cmd == "move" || cmd == "release" || cmd == "tap") {
    std::string xs, ys;
    args >> xs >> ys;
    if (!parseInt(xs, &out->a) || !parseInt(ys, &out->b)) return fail("bad point");
  } else if (cmd == "activate" || cmd == "deactivate" || cmd == "close") {
  } else if (cmd == "orientation") {
    if (!parseInt(rest, &out->a) || (out->a != 0 && out->a != 90 && out->a != 180 && out->a != 270))
      return fail("bad orientation");
  } else if (cmd == "describe") {
    if (rest.empty()) return fail("no file");
    out->text = detail::fromUtf8(rest);
  } else if (cmd == "card-add" || cmd == "card-remove") {
    if (rest.empty()) return fail("no path");
    out->text = detail::fromUtf8(rest);
  } else if (cmd == "screenshot") {
#if defined(ZELK_TEST_FACILITIES) && ZELK_TEST_FACILITIES
    if (rest.empty()) return fail("no file");
    out->file = rest;
#else
    return fail("screenshots are a test facility");
#endif
  } else if (cmd == "msgbox") {
    out->a = rest == "yes" ? IDYES : rest == "no" ? IDNO : rest == "ok" ? IDOK : rest == "cancel" ? IDCANCEL : 0;
    if (!out->a) return fail("answer is yes, no, ok or cancel");
  } else {
    return fail("unknown command");
  }
  return true;
}

// Carries out one parsed command; false with *error when a wait failed.
bool runCommand(const ScriptCommand& c, std::string* error) {
  const std::string& cmd = c.name;
  if (cmd == "wait-window") {
    if (!waitForWindow(c.text)) {
      *error = "no such window: " + detail::toUtf8(c.text);
      return false;
    }
  } else if (cmd == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(c.a));
  } else if (cmd == "wait-text") {
    std::string text = detail::toUtf8(c.text);
    std::string shown;
    if (!waitForText(text, c.a, &shown)) {
      // What was shown instead tells a slow screen from a wrong one.
      *error = "not shown in " + std::to_string(c.a) + " ms: " + text + "\nshown instead:\n" + shown;
      return false;
    }
  } else if (cmd == "key") {
    if (c.b != 0) injectKey(c.a, true, static_cast<char16_t>(c.c));
    if (c.b != 1) injectKey(c.a, false);
  } else if (cmd == "char") {
    injectChar(static_cast<char16_t>(c.a));
  } else if (cmd == "press" || cmd == "tap") {
    injectPointer(Pointer::kDown, c.a, c.b);
    if (cmd == "tap") injectPointer(Pointer::kUp, c.a, c.b);
  } else if (cmd == "move") {
    injectPointer(Pointer::kMove, c.a, c.b);
  } else if (cmd == "release") {
    injectPointer(Pointer::kUp, c.a, c.b);
  } else if (cmd == "activate" || cmd == "deactivate") {
    injectActivation(cmd == "activate");
  } else if (cmd == "orientation") {
    injectOrientation(c.a);
  } else if (cmd == "describe") {
    if (!appendDescription(detail::toUtf8(c.text))) {
      *error = "cannot write " + detail::toUtf8(c.text);
      return false;
    }
  } else if (cmd == "card-add" || cmd == "card-remove") {
    injectStorageCard(cmd == "card-add", c.text);
  } else if (cmd == "msgbox") {
    queueMessageBoxAnswer(c.a);
  } else if (cmd == "screenshot") {
    if (!writeScreenshot(c.file)) {
      *error = "cannot write the screenshot " + c.file;
      return false;
    }
  } else if (cmd == "close") {
    closeOnceShown(kCloseWaitMs);
  }
  return true;
}

}  // namespace

void setScriptDescriber(std::string (*describe)()) { gDescriber.store(describe); }



int virtualKeyByName(const std::string& name) {
  static const struct {
    const char* name;
    int vk;
  } kNames[] = {
      {"back", VK_BACK}, {"backspace", VK_BACK}, {"tab", VK_TAB}, {"return", VK_RETURN},
      {"enter", VK_RETURN}, {"shift", VK_SHIFT}, {"control", VK_CONTROL}, {"escape", VK_ESCAPE},
      {"space", VK_SPACE}, {"left", VK_LEFT}, {"up", VK_UP}, {"right", VK_RIGHT}, {"down", VK_DOWN},
      {"f1", VK_F1}, {"f2", VK_F2}, {"f3", VK_F3}, {"f4", VK_F4}, {"f8", VK_F8}, {"f9", VK_F9},
      {"action", VK_ACTION}, {"help", VK_HELP},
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

bool parseInputScript(const std::string& text, std::vector<ScriptCommand>* commands, std::string* error) {
  std::istringstream in(text);
  std::string line;
  commands->clear();
  while (std::getline(in, line)) {
    size_t nul = line.find('\0');
    if (nul != std::string::npos) {
      // The steps' parsers read C strings: a NUL would cut the line short without a word.
      std::string shown = line;
      for (char& ch : shown) {
        if (ch == '\0') ch = '?';
      }
      *error = "NUL character in the line at column " + std::to_string(nul + 1) + ": " + shown;
      return false;
    }
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    ScriptCommand c;
    if (!parseLine(line.substr(first), &c, error)) return false;
    commands->push_back(c);
  }
  return true;
}

bool runInputScript(const std::string& text, std::string* error) {
  std::vector<ScriptCommand> commands;
  if (!parseInputScript(text, &commands, error)) return false;
  for (const ScriptCommand& c : commands) {
    if (!runCommand(c, error)) return false;
    // Each command lands before the next, as input at a person's pace would.
    waitForInputIdle(kSettleMs);
  }
  return true;
}

void startInputScriptFromSetting() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* path = std::getenv("ZELK_INPUT_SCRIPT");
    if (!path || !*path) return;
    std::string name = path;
    std::string error;
    std::string script;
    // A folder opens as a stream that reads nothing: it would pass for an empty script.
    struct stat info {};
    if (::stat(path, &info) != 0) {
      error = "cannot read " + name;
    } else if (S_ISDIR(info.st_mode)) {
      error = "cannot read " + name + ": it is a folder";
    } else {
      std::ifstream file(path, std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      if (!file.is_open() || file.bad()) error = "cannot read " + name;
      script = text.str();
    }
    std::thread([script, error] {
      std::string why = error;
      if (!why.empty() || !runInputScript(script, &why)) endFailedRun(why);
    }).detach();
  });
}

}  // namespace wce
