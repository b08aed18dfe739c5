// Storage cards (the set of inserted card folders below the data root) and the confinement
// checks on resolved host paths that keep symbolic links from leading out of the data root.
#include "wce/storage.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "wce/dataroot.h"
#include "wce/text.h"

namespace wce {
namespace {

constexpr size_t kMaxCards = 32;  // bounds the set whatever a script or setting says

std::mutex& cardLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

struct CardSet {
  bool loaded = false;
  std::vector<std::u16string> names;
};

CardSet& cards() {
  static CardSet* set = new CardSet();
  return *set;
}

// The card folder named by a device path: one non-empty segment, not "." or "..", not the
// platform's own folder; empty when the path names anything else.
std::u16string cardFolderOf(const std::u16string& devicePath) {
  size_t start = 0;
  size_t end = devicePath.size();
  while (start < end && (devicePath[start] == u'\\' || devicePath[start] == u'/')) start++;
  while (end > start && (devicePath[end - 1] == u'\\' || devicePath[end - 1] == u'/')) end--;
  std::u16string name = devicePath.substr(start, end - start);
  if (name.empty() || name == u"." || name == u".." || name.size() >= MAX_PATH) return u"";
  for (char16_t c : name) {
    if (c == u'\\' || c == u'/' || c < 0x20) return u"";
  }
  if (toUtf8(name.c_str()) == kStateDirName) return u"";
  return name;
}

// Reads the setting once (the caller holds the lock).
void loadCards(CardSet& set) {
  if (set.loaded) return;
  set.loaded = true;
  const char* setting = std::getenv("ZELK_STORAGE_CARDS");
  std::string text = setting != nullptr ? setting : "";
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::u16string name = cardFolderOf(fromUtf8(text.substr(start, end - start)));
    if (!name.empty() && set.names.size() < kMaxCards &&
        std::find(set.names.begin(), set.names.end(), name) == set.names.end()) {
      set.names.push_back(name);
    }
    start = end + 1;
  }
}

// realpath of an existing host path; false when it does not exist or cannot be read.
bool realPathOf(const std::string& host, std::string* out) {
  char buffer[PATH_MAX];
  if (realpath(host.c_str(), buffer) == nullptr) return false;
  *out = buffer;
  return true;
}

}  // namespace

bool setStorageCardPresent(bool added, const std::u16string& devicePath) {
  std::u16string name = cardFolderOf(devicePath);
  if (name.empty()) return false;
  std::lock_guard<std::mutex> guard(cardLock());
  CardSet& set = cards();
  loadCards(set);
  auto at = std::find(set.names.begin(), set.names.end(), name);
  if (added) {
    if (at == set.names.end() && set.names.size() < kMaxCards) set.names.push_back(name);
  } else if (at != set.names.end()) {
    set.names.erase(at);
  }
  return true;
}

std::vector<std::u16string> storageCards() {
  std::lock_guard<std::mutex> guard(cardLock());
  CardSet& set = cards();
  loadCards(set);
  return set.names;
}

void resetStorageCards() {
  std::lock_guard<std::mutex> guard(cardLock());
  cards() = CardSet();
}

bool resolveDevicePath(const std::u16string& devicePath, std::string* resolved) {
  std::string host;
  if (!mapDevicePath(devicePath.c_str(), &host)) return false;
  // Walk up to the longest existing prefix, resolve it, then append what does not exist yet.
  std::string existing = host;
  std::string rest;
  std::string real;
  while (!realPathOf(existing, &real)) {
    // An entry that exists but does not resolve is a dangling link: creating through it
    // would follow it wherever it points, so it is refused.
    struct stat st;
    if (lstat(existing.c_str(), &st) == 0) return false;
    size_t slash = existing.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    rest = existing.substr(slash) + rest;
    existing = existing.substr(0, slash);
  }
  *resolved = real + rest;
  return true;
}

bool isAtOrBelow(const std::string& path, const std::string& dir, bool ignoreCase) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (path.size() < d.size()) return false;
  for (size_t i = 0; i < d.size(); i++) {
    unsigned char a = static_cast<unsigned char>(path[i]);
    unsigned char b = static_cast<unsigned char>(d[i]);
    if (ignoreCase) {
      if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    }
    if (a != b) return false;
  }
  return path.size() == d.size() || path[d.size()] == '/' || d == "/";
}

bool isConfined(const std::u16string& devicePath, const std::u16string& root) {
  std::string resolved;
  std::string dataReal;
  if (!resolveDevicePath(devicePath, &resolved) || !realPathOf(dataRoot(), &dataReal)) return false;
  if (!isAtOrBelow(resolved, dataReal, false)) return false;
  if (isAtOrBelow(resolved, dataReal + "/" + kStateDirName, true)) return false;
  if (root.empty()) return true;
  std::string rootResolved;
  if (!resolveDevicePath(root, &rootResolved)) return false;
  return isAtOrBelow(resolved, rootResolved, false);
}

}  // namespace wce
