// Resource modules (string tables in text files) and the user's UI language.
#include "wce/resources.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "wce/dataroot.h"
#include "wce/text.h"

// Loads tables of numbered strings from text files, hands them out through the Win32 module calls,
// and derives the user's language from the environment. LoadLibraryW finds a file, has it parsed
// into a module and keeps that module in a map, so later calls with the same name get the same
// handle. The program's own strings sit in a separate static module, which SetOwnModuleStrings
// must fill before LoadStringW can find anything there. One mutex guards the map and the string
// tables. The language lookup is independent of the modules.
struct ResourceModule {
  std::u16string fileName;
  std::map<UINT, std::u16string> strings;  // each with its stored terminating NUL
};

namespace {

// parseStrings() does not take this lock; its callers already hold it when they fill a table.
std::mutex g_moduleLock;
// Owns the loaded modules under the exact name they were asked for. Entries are not removed, so a
// handle stays valid while the process runs.
std::map<std::u16string, std::unique_ptr<ResourceModule>> g_modules;
ResourceModule g_ownModule;

// Undoes the "\n", "\t" and "\\" escapes of a resource line.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    // A backslash at the very end has nothing to escape and is kept.
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out.push_back(n == 'n' ? '\n' : n == 't' ? '\t' : n);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Fills a module's table from resource text; malformed lines are skipped.
void parseStrings(const std::string& text, ResourceModule* module) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first tab separates the number from the text; later ones belong to the text.
    size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos || tab == 0) continue;
    char* end = nullptr;
    unsigned long id = std::strtoul(line.c_str(), &end, 10);
    // The number must reach exactly to the tab, so 12 is taken and 12a is skipped. Ids end at
    // 0xFFFF.
    if (end != line.c_str() + tab || id > 0xFFFF) continue;
    std::u16string value = wce::fromUtf8(unescape(line.substr(tab + 1)));
    // The NUL becomes part of the string and of its size: "OK" is stored with size 3, which
    // LoadStringW counts on.
    value.push_back(0);
    // A repeated id replaces the earlier string.
    module->strings[static_cast<UINT>(id)] = value;
  }
}

// The folder of the running executable, with a trailing '/'.
std::string executableFolder() {
  char path[4096];
  // readlink() writes no terminating NUL; the byte held back here leaves room for it.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  path[n] = 0;
  std::string s(path);
  // For /opt/app/run this gives /opt/app/, ready for a file name to be appended.
  return s.substr(0, s.find_last_of('/') + 1);
}

// Reads a whole file; false when it cannot be opened.
bool readFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

}  // namespace

// Looks in the executable's folder first and then in the device's \Windows folder. A failure is
// not remembered, so a later call tries the files again.
HMODULE LoadLibraryW(LPCWSTR fileName) {
  if (fileName == nullptr || *fileName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string key(fileName);
  // Held through reading and parsing, so that two threads asking for the same name cannot both
  // create a module.
  std::lock_guard<std::mutex> guard(g_moduleLock);
  auto found = g_modules.find(key);
  if (found != g_modules.end()) return found->second.get();
  std::string name = wce::toUtf8(fileName);
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "..") {
    SetLastError(ERROR_INVALID_NAME);  // a bare file name only
    return nullptr;
  }
  std::string text;
  std::string underRoot;
  bool ok = readFile(executableFolder() + name, &text) ||
            (wce::mapDevicePath("\\Windows\\" + name, &underRoot) && readFile(underRoot, &text));
  if (!ok) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto module = std::make_unique<ResourceModule>();
  module->fileName = key;
  parseStrings(text, module.get());
  // Taken before the move, which leaves the local pointer empty; the module itself stays at the
  // same address.
  HMODULE result = module.get();
  g_modules[key] = std::move(module);
  return result;
}

// Finds only what LoadLibraryW has already loaded and loads nothing itself. A null name gives the
// program's own module.
HMODULE GetModuleHandleW(LPCWSTR name) {
  if (name == nullptr) return &g_ownModule;
  std::lock_guard<std::mutex> guard(g_moduleLock);
  auto found = g_modules.find(name);
  return found == g_modules.end() ? nullptr : found->second.get();
}

// Gives the executable's path whatever module is passed, with backslashes as separators.
DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // A size of 0 has to leave here, because size - 1 below would wrap round.
  if (n <= 0 || size == 0) return 0;
  path[n] = 0;
  std::u16string wide = wce::fromUtf8(path);
  for (char16_t& c : wide) {
    if (c == '/') c = '\\';
  }
  // A path that does not fit is cut to leave room for the NUL: with size 5, four characters are
  // copied and 4 is returned.
  DWORD count = wide.size() < size ? static_cast<DWORD>(wide.size()) : size - 1;
  std::copy(wide.begin(), wide.begin() + count, buffer);
  buffer[count] = 0;
  return count;
}

// The result includes the stored NUL when it fits. "OK" gives 3 in a buffer of 10, while a buffer
// of 3 takes the two letters and a NUL and gives 2.
int LoadStringW(HMODULE module, UINT id, LPWSTR buffer, int size) {
  if (module == nullptr || buffer == nullptr || size <= 0) return 0;
  // Needed for reading too, since SetOwnModuleStrings may be refilling the program's own table.
  std::lock_guard<std::mutex> guard(g_moduleLock);
  auto found = module->strings.find(id);
  if (found == module->strings.end()) {
    buffer[0] = 0;
    return 0;
  }
  const std::u16string& s = found->second;
  int count = static_cast<int>(s.size()) < size ? static_cast<int>(s.size()) : size - 1;
  std::copy(s.begin(), s.begin() + count, buffer);
  buffer[count] = 0;
  return count;
}

// Replaces the whole table instead of adding to it; null leaves it empty.
void SetOwnModuleStrings(const char* resourceText) {
  std::lock_guard<std::mutex> guard(g_moduleLock);
  g_ownModule.strings.clear();
  if (resourceText != nullptr) parseStrings(resourceText, &g_ownModule);
}

namespace {

struct LocaleId {
  const char* name;  // "ll_CC" or "ll" for a language's default
  LANGID id;
};

// The entries without a country serve as the fallback for countries not listed, so a new language
// needs one as well as its full names.
const LocaleId kLocaleIds[] = {
    {"en", 0x0409}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"fr", 0x040C}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"fr_LU", 0x140C}, {"fr_MC", 0x180C}, {"de", 0x0407}, {"de_DE", 0x0407}, {"de_CH", 0x0807},
    {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"it", 0x0410}, {"it_IT", 0x0410},
    {"it_CH", 0x0810}, {"nb", 0x0414}, {"nb_NO", 0x0414}, {"no", 0x0414}, {"nn", 0x0814},
    {"nn_NO", 0x0814}, {"nl", 0x0413}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"sv", 0x041D},
    {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"da", 0x0406}, {"da_DK", 0x0406}, {"es", 0x0C0A},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A}, {"es_PA", 0x180A},
    {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A}, {"es_AR", 0x2C0A},
    {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A}, {"es_PY", 0x3C0A}, {"es_BO", 0x400A},
    {"es_SV", 0x440A}, {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A}, {"ru", 0x0419},
    {"ru_RU", 0x0419}, {"zh", 0x0804}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
    {"zh_SG", 0x1004}, {"zh_MO", 0x1404}, {"pt", 0x0816}, {"pt_PT", 0x0816}, {"pt_BR", 0x0416},
    {"ko", 0x0412}, {"ko_KR", 0x0412}, {"ja", 0x0411}, {"ja_JP", 0x0411}, {"cs", 0x0405},
    {"cs_CZ", 0x0405}, {"el", 0x0408}, {"el_GR", 0x0408}, {"pl", 0x0415}, {"pl_PL", 0x0415},
    {"fi", 0x040B}, {"fi_FI", 0x040B}, {"hu", 0x040E}, {"hu_HU", 0x040E}, {"ro", 0x0418},
    {"ro_RO", 0x0418}, {"sk", 0x041B}, {"sk_SK", 0x041B}, {"tr", 0x041F}, {"tr_TR", 0x041F},
};

}  // namespace

// Tries the full name, then the language alone, then falls back to 0x0409. de_CH.UTF-8 gives
// 0x0807, de_BE is not listed and gives 0x0407 through de, and C gives 0x0409.
LANGID languageIdOfLocaleName(const char* name) {
  if (name == nullptr) return 0x0409;
  std::string s(name);
  // Cuts off the encoding and the modifier, so fr_BE@euro is looked up as fr_BE. Without either,
  // find_first_of() gives npos and the whole name stays.
  s = s.substr(0, s.find_first_of(".@"));
  for (const LocaleId& l : kLocaleIds) {
    if (s == l.name) return l.id;
  }
  std::string language = s.substr(0, s.find('_'));
  for (const LocaleId& l : kLocaleIds) {
    if (language == l.name) return l.id;
  }
  return 0x0409;
}

LANGID GetUserDefaultUILanguage() {
  // The order is the POSIX precedence for messages. The first variable that is set and not empty
  // decides, even if its value is unknown: LC_ALL=C gives 0x0409 although LANG is de_DE.
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* n : names) {
    const char* value = std::getenv(n);
    if (value != nullptr && *value != 0) return languageIdOfLocaleName(value);
  }
  return 0x0409;
}
