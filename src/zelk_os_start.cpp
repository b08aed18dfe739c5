// Start-up of the runtime: registry properties, the preinstall switch, the command line split
// and converted, single instance, options, the memory check, the VM thread with the Java heap,
// and the four directories every subsystem uses.
#include <signal.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wce/dataroot.h"
#include "wce/kernel.h"
#include "wce/registry.h"
#include "wce/text.h"
#include "zelk_file.h"
#include "zelk_os.h"

namespace {

constexpr int32_t kJavaHeapSize = 0x800000;
constexpr DWORD kVmStackSize = 0x810000;

int32_t g_heapSizeWord = 0;
void* g_heapBase = nullptr;
size_t g_heapMapped = 0;
char* g_rootDir = nullptr;
char* g_baseDir = nullptr;
char* g_localInstallDir = nullptr;
char* g_pendingInstallDir = nullptr;
VmStartBlock g_startBlock;
// Why OPL_os_parseOptions refused the command line (empty when it did not).
std::string g_optionRefusal;

// Reports a failed start-up check in the runtime's assertion format and stops with a trap.
[[noreturn]] void assertionFailed(int line, const char* expression) {
  char text[256];
  std::snprintf(text, sizeof text, "\n*** ASSERTION FAILED in src/zelk_os(%d):\n%s\n", line, expression);
  OutputDebugStringA(text);
  __builtin_trap();
}

// Checks an allocation of the start-up; a failure is fatal.
void requireAllocated(const void* p, int line, const char* expression) {
  if (p == nullptr) assertionFailed(line, expression);
}

// A heap copy of count UTF-16 units with a NUL.
WCHAR* wideCopy(const WCHAR* s, size_t count) {
  WCHAR* copy = static_cast<WCHAR*>(std::malloc((count + 1) * sizeof(WCHAR)));
  requireAllocated(copy, __LINE__, "copy != NULL");
  std::memcpy(copy, s, count * sizeof(WCHAR));
  copy[count] = 0;
  return copy;
}

// What "-heapsize" and the size settings take, said when a value is refused.
constexpr const char* kSizeWords = "a size in bytes, K or M (such as 512K or 4M)";

// A refusal of the command line: one line of why, kept for the start-up to print.
void refuseOption(const std::string& why) { g_optionRefusal = "Error: " + why + "\n"; }

// Whether text is a whole decimal number from 1 that fits 31 bits.
bool isPositiveNumber(const char* text) {
  int64_t value = 0;
  const char* p = text;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    if (value > 0x7FFFFFFF) return false;
  }
  return p != text && *p == 0 && value > 0;
}

// Whether text is a switch's value: 0 (off) or 1 (on).
bool isZeroOrOne(const char* text) { return std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0; }

// Whether text is a size OPL_os_parseByteSize takes.
bool isByteSize(const char* text) {
  int32_t size;
  return OPL_os_parseByteSize(text, &size) != 0;
}

// The runtime's own settings whose values have a form: a value that does not have it is
// refused on the command line rather than dropped where the setting is read.
struct SettingForm {
  const char* key;
  bool (*valid)(const char* value);
  const char* takes;
};
const SettingForm kSettingForms[] = {
    {kHeapLimitProperty, isByteSize, kSizeWords},
    {kGcStressProperty, isPositiveNumber, "a number from 1"},
    {kHeapReportProperty, isZeroOrOne, "0 (off) or 1 (on)"},
    {kAmsTraceProperty, isZeroOrOne, "0 (off) or 1 (on)"},
    {kDownloadTimeoutProperty, isPositiveNumber, "a number of seconds from 1"},
};

// Checks a "-D" argument and sets its property; false (with the refusal) when it is not
// <name>=<value> with both present, or the value does not have its setting's form.
bool defineProperty(const char* argument) {
  const char* text = argument + 2;
  const char* eq = std::strchr(text, '=');
  if (eq == nullptr || eq == text || eq[1] == 0) {
    refuseOption(std::string("-D takes <name>=<value>; ") + argument + " is none");
    return false;
  }
  std::string key(text, static_cast<size_t>(eq - text));
  for (const SettingForm& form : kSettingForms) {
    if (key == form.key && !form.valid(eq + 1)) {
      refuseOption(key + " takes " + form.takes + "; " + (eq + 1) + " is none");
      return false;
    }
  }
  OPL_os_setProperty(key.c_str(), eq + 1);
  return true;
}

// The value of an option that takes one: the next argument, or null (with the refusal) when
// there is none or it is another option, which is never taken for a value.
const char* optionValue(int count, char** argv, int* i, const char* takes) {
  const char* option = argv[*i];
  if (*i + 1 >= count) {
    refuseOption(std::string(option) + " takes " + takes + "; nothing follows it");
    return nullptr;
  }
  const char* value = argv[*i + 1];
  if (value[0] == '-' && value[1] != 0 && !(value[1] >= '0' && value[1] <= '9')) {
    refuseOption(std::string(option) + " takes " + takes + "; " + value + " is an option");
    return nullptr;
  }
  ++*i;
  return value;
}

// A heap copy of a + b.
char* concat(const char* a, const char* b) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  char* s = static_cast<char*>(std::malloc(la + lb + 1));
  requireAllocated(s, __LINE__, "s != NULL");
  std::memcpy(s, a, la);
  std::memcpy(s + la, b, lb + 1);
  return s;
}

// A heap copy of a string, or null for null.
char* copyOf(const char* s) {
  if (s == nullptr) return nullptr;
  char* copy = static_cast<char*>(std::malloc(std::strlen(s) + 1));
  requireAllocated(copy, __LINE__, "copy != NULL");
  std::strcpy(copy, s);
  return copy;
}

// An install directory: the property made to end in '/', or root + fallback (then stored).
char* installDirectory(const char* key, const char* fallback) {
  const char* value = OPL_os_getProperty(key);
  if (value != nullptr) return OPL_os_withTrailingSlash(copyOf(value));
  char* dir = concat(g_rootDir, fallback);
  OPL_os_setProperty(key, dir);
  return dir;
}

}  // namespace

extern "C" {

int OPL_os_initPlatform() {
  // A screen setting that names no screen is refused before anything runs: guessing one would
  // run headless, where nothing is shown and no key can be pressed.
  ZelkLinks* links = OPL_os_links();
  return links->checkScreenSetting != nullptr ? links->checkScreenSetting() : 1;
}

void OPL_os_standardOutput(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);  // a line at a time, in step with the debug output on stderr
}

int OPL_os_loadRegistryProperties() {
  HKEY key;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Halvoran\\Zelk3DMod\\Properties\\", 0, const_cast<LPWSTR>(u""),
                      0, 0, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return 0;
  }
  if (disposition == REG_OPENED_EXISTING_KEY) {
    for (DWORD index = 0;; index++) {
      WCHAR name[256];
      BYTE data[256];
      std::memset(name, 0, sizeof name);
      std::memset(data, 0, sizeof data);
      DWORD nameLength = 256, dataLength = 256, type = 0;
      LONG rc = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataLength);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc != ERROR_SUCCESS || type != REG_SZ || name[0] == 0) continue;
      // The data buffer was cleared, so a value of up to 254 bytes ends in a NUL; the last
      // unit is forced to NUL for a value that filled the buffer.
      WCHAR* text = reinterpret_cast<WCHAR*>(data);
      text[127] = 0;
      std::string utf8Name = wce::toUtf8(name), utf8Value = wce::toUtf8(text);
      OPL_os_setProperty(utf8Name.c_str(), utf8Value.c_str());
    }
  }
  RegCloseKey(key);
  return 1;
}

WCHAR** OPL_os_splitCommandLine(LPCWSTR commandLine, int* count, LPCWSTR programName) {
  std::vector<std::u16string> parts;
  const WCHAR* p = commandLine != nullptr ? commandLine : u"";
  while (*p != 0) {
    if (*p == ' ' || *p == '\n') {
      p++;
      continue;
    }
    std::u16string arg;
    if (*p == '"') {
      // Quoted: up to the closing quote, where two quotes stand for one; a missing closing
      // quote ends the argument with the line rather than losing it.
      for (p++; *p != 0; p++) {
        if (*p == '"' && p[1] == '"') {
          arg.push_back(u'"');
          p++;
        } else if (*p == '"') {
          p++;
          break;
        } else {
          arg.push_back(*p);
        }
      }
    } else {
      while (*p != 0 && *p != ' ' && *p != '\n') arg.push_back(*p++);
    }
    parts.push_back(arg);
  }
  WCHAR** argv = static_cast<WCHAR**>(std::calloc(parts.size() + 1, sizeof(WCHAR*)));
  requireAllocated(argv, __LINE__, "argv != NULL");
  argv[0] = wideCopy(programName, wce::wideLength(programName));
  for (size_t i = 0; i < parts.size(); i++) argv[i + 1] = wideCopy(parts[i].c_str(), parts[i].size());
  *count = static_cast<int>(parts.size() + 1);
  return argv;
}

void OPL_os_freeArgv(int count, WCHAR** argv) {
  if (argv == nullptr) return;
  for (int i = 0; i < count; i++) std::free(argv[i]);
  std::free(argv);
}

char* OPL_os_toUtf8(LPCWSTR s) {
  std::string utf8 = wce::toUtf8(s);
  char* copy = static_cast<char*>(std::malloc(utf8.size() + 1));
  requireAllocated(copy, __LINE__, "utf8 != NULL");
  std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
  return copy;
}

char* OPL_os_normalizeInstallUrl(LPCWSTR url) {
  std::u16string s(url != nullptr ? url : u"");
  if (s.compare(0, 6, u"file:\\") == 0) {
    s = u"file:///" + s.substr(6);
  } else if (s.compare(0, 6, u"wsp://") == 0) {
    s = u"http://" + s.substr(6);
  }
  char* utf8 = OPL_os_toUtf8(s.c_str());
  for (char* p = utf8; *p != 0; p++) {
    if (*p == '\\') *p = '/';
  }
  return utf8;
}

// The named mutex a first instance holds while it runs.
static HANDLE g_instanceMutex = nullptr;

int OPL_os_checkSingleInstance(LPCWSTR name, void** window) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return -1;
  *window = nullptr;
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    g_instanceMutex = mutex;  // kept open until the run ends
    return 1;
  }
  CloseHandle(mutex);
  ZelkLinks* links = OPL_os_links();
  void* found = links->FindWindowW != nullptr ? links->FindWindowW(name, nullptr) : nullptr;
  if (found == nullptr) {
    Sleep(1000);
    found = links->FindWindowW != nullptr ? links->FindWindowW(name, nullptr) : nullptr;
    if (found == nullptr) return 0;
  }
  if (links->SetForegroundWindow != nullptr) {
    links->SetForegroundWindow(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(found) | 1));
  }
  *window = found;
  return 0;
}

void OPL_os_releaseSingleInstance(void) {
  if (g_instanceMutex != nullptr) CloseHandle(g_instanceMutex);
  g_instanceMutex = nullptr;
}

char** OPL_os_parseOptions(int count, char** argv, int* vmCount) {
  char** vmArgv = static_cast<char**>(std::calloc(count > 0 ? count : 1, sizeof(char*)));
  requireAllocated(vmArgv, __LINE__, "vmArgv != NULL");
  g_optionRefusal.clear();
  OPL_os_setProperty("com.zelk.ams.Main.manager", "com.zelk.ams.Manager");
  int n = 0;
  bool refused = false;
  for (int i = 1; i < count && !refused; i++) {
    const char* a = argv[i];
    if (std::strcmp(a, "-tck") == 0 || std::strcmp(a, "-autotest") == 0 || std::strcmp(a, "-tck1") == 0) {
      const char* url = optionValue(count, argv, &i, "the test server's URL");
      refused = url == nullptr;
      if (!refused) {
        OPL_os_setProperty("TCKRunnerMIDP.URL", url);
        OPL_os_setProperty("com.zelk.ams.Main.manager", "com.zelk.ams.TCKRunner");
        if (std::strcmp(a, "-tck1") == 0) OPL_os_setProperty("TCKRunnerMIDP.single", "1");
      }
    } else if (std::strncmp(a, "-D", 2) == 0) {
      refused = !defineProperty(a);
    } else if (std::strcmp(a, "-heapsize") == 0) {
      const char* text = optionValue(count, argv, &i, kSizeWords);
      int32_t size = 0;
      refused = text == nullptr;
      if (!refused && OPL_os_parseByteSize(text, &size) == 0) {
        refuseOption(std::string("-heapsize takes ") + kSizeWords + "; " + text + " is none");
        refused = true;
      }
      if (!refused) g_heapSizeWord = size < 307200 ? 307200 : size > 0x800000 ? 0x800000 : size;
    } else if (std::strcmp(a, "-orientation") == 0) {
      const char* takes = "0, 90, 180 or 270 (degrees)";
      const char* text = optionValue(count, argv, &i, takes);
      refused = text == nullptr;
      if (!refused) {
        char* end = nullptr;
        long degrees = std::strtol(text, &end, 10);
        bool valid = end != text && *end == 0 &&
                     (degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270);
        ZelkLinks* links = OPL_os_links();
        if (!valid) {
          refuseOption(std::string("-orientation takes ") + takes + "; " + text + " is none");
          refused = true;
        } else if (links->OPL_os_setDisplayOrientation != nullptr) {
          links->OPL_os_setDisplayOrientation(static_cast<int>(degrees));
        }
      }
    } else {
      // "-help" too: the application manager answers it with the usage.
      vmArgv[n++] = argv[i];
    }
  }
  if (refused) {
    std::free(vmArgv);
    *vmCount = 0;
    return nullptr;
  }
  *vmCount = n;
  return vmArgv;
}

const char* OPL_os_optionRefusal() { return g_optionRefusal.c_str(); }

int OPL_os_parseByteSize(const char* text, int32_t* out) {
  int64_t value = 0;
  const char* p = text != nullptr ? text : "";
  const char* digits = p;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    if (value > 0x7FFFFFFF) return 0;
  }
  if (p == digits) return 0;
  if (*p == 'K' || *p == 'k') {
    value *= 1024;
    p++;
  } else if (*p == 'M' || *p == 'm') {
    value *= 1048576;
    p++;
  }
  if (*p != 0 || value <= 0 || value > 0x7FFFFFFF) return 0;
  *out = static_cast<int32_t>(value);
  return 1;
}

int32_t OPL_os_getHeapSizeWord() { return g_heapSizeWord; }

void OPL_os_setHeapSizeWord(int32_t size) { g_heapSizeWord = size; }

int OPL_os_checkMemory() {
  MEMORYSTATUS status;
  std::memset(&status, 0, sizeof status);
  status.dwLength = 32;
  GlobalMemoryStatus(&status);
  uint32_t need = static_cast<uint32_t>(g_heapSizeWord) + 0x10000u;
  if (status.dwAvailPhys > need) return 1;
  std::fprintf(stderr, "Memory not enough : avil %d, need %d\n", static_cast<int>(status.dwAvailPhys),
               static_cast<int>(g_heapSizeWord + 65536));
  std::fflush(stderr);
  return 0;
}

int OPL_os_allocateHeap() {
  size_t size = (static_cast<size_t>(g_heapSizeWord) + 3) & ~static_cast<size_t>(3);
  size_t page = 4096;
  size_t mapped = (size + page - 1) & ~(page - 1);
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return -1;
  g_heapBase = p;
  g_heapMapped = mapped;
  return 0;
}

void OPL_os_freeHeap() {
  if (g_heapBase != nullptr) munmap(g_heapBase, g_heapMapped);
  g_heapBase = nullptr;
  g_heapMapped = 0;
}

void OPL_os_getHeapArea(void** base, int32_t* size) {
  if (*size == 0) {
    *base = g_heapBase;
    *size = g_heapBase != nullptr ? g_heapSizeWord : 0;
  } else {
    *base = nullptr;
    *size = 0;
  }
}

void* OPL_os_releaseHeapArea(void* block) { return block; }

void Zelk_getHeapArea(void** base, int32_t* size) { OPL_os_getHeapArea(base, size); }

void* Zelk_releaseHeapArea(void* block) { return OPL_os_releaseHeapArea(block); }

int OPL_os_getNativeStackMargin() { return 4096; }

char* OPL_os_withTrailingSlash(char* s) {
  size_t length = s != nullptr ? std::strlen(s) : 0;
  bool ends = length > 0 && (s[length - 1] == '/' || s[length - 1] == '\\');
  char* result = static_cast<char*>(std::malloc(length + (ends ? 1 : 2)));
  if (result == nullptr) return s;
  if (length > 0) std::memcpy(result, s, length);
  if (!ends) result[length++] = '/';
  result[length] = 0;
  std::free(s);
  return result;
}

void OPL_os_initDirectories() {
  const char* root = OPL_os_getProperty("File.rootdir");
  if (root != nullptr && std::strcmp(root, "/") == 0) root = "/Windows";
  g_rootDir = OPL_os_withTrailingSlash(copyOf(root));
  OPL_os_setProperty("File.rootdir", g_rootDir);
  const char* base = OPL_os_getProperty("File.basedir");
  if (base != nullptr && std::strcmp(base, "/Installed/") == 0) {
    g_baseDir = concat(g_rootDir, "appdb/");
    OPL_os_setProperty("File.basedir", g_baseDir);
  } else {
    g_baseDir = OPL_os_withTrailingSlash(copyOf(base));
  }
  g_localInstallDir = installDirectory("Ams.local-install-dir", "LocalInstall/");
  g_pendingInstallDir = installDirectory("Ams.pending-install-dir", "PendingInstall/");
}

void OPL_os_freeDirectories() {
  char** dirs[] = {&g_rootDir, &g_baseDir, &g_localInstallDir, &g_pendingInstallDir};
  for (char** d : dirs) {
    std::free(*d);
    *d = nullptr;
  }
}

const char* OPL_os_getRootDir() { return g_rootDir; }
const char* OPL_os_getLocalInstallDir() { return g_localInstallDir; }
const char* OPL_os_getPendingInstallDir() { return g_pendingInstallDir; }

DWORD OPL_os_vmThreadMain(LPVOID parameter) {
  VmStartBlock* block = static_cast<VmStartBlock*>(parameter);
  // Asynchronous signals are for the main thread; the VM thread runs Java undisturbed.
  sigset_t set;
  sigfillset(&set);
  sigdelset(&set, SIGSEGV);
  sigdelset(&set, SIGBUS);
  sigdelset(&set, SIGFPE);
  sigdelset(&set, SIGILL);
  sigdelset(&set, SIGTRAP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  if (OPL_os_allocateHeap() != 0) {
    OutputDebugStringA("OPL_os_fatalError: no memory for the Java heap\n");
  } else {
    OPL_os_initDirectories();
    OPL_os_runVm(block->count, block->argv);
    OPL_os_freeDirectories();
    OPL_os_freeHeap();
  }
  HANDLE closeEvent = CreateEventW(nullptr, FALSE, FALSE, u"zelkclose");
  SetEvent(closeEvent);
  CloseHandle(closeEvent);
  return 0;
}

HANDLE OPL_os_startVmThread(VmStartBlock* block) {
  g_heapSizeWord = kJavaHeapSize;
  HANDLE thread = CreateThread(nullptr, kVmStackSize, OPL_os_vmThreadMain, block,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  requireAllocated(thread, __LINE__, "vmThread != NULL");
  return thread;
}

int OPL_os_main(int count, WCHAR** argv) {
  void* window = nullptr;
  int instance = OPL_os_checkSingleInstance(u"Zelk_NativeUI", &window);
  if (instance == -1) {
    // Without its lock the data root cannot be shared safely with another runtime, so no
    // command runs: a script must not read success.
    std::string why = wce::lockFolderProblem();
    std::fprintf(stderr, "Cannot use the data root %s: %s\n", wce::dataRoot().c_str(),
                 why.empty() ? "its lock cannot be made" : why.c_str());
    std::fflush(stderr);
    return 1;
  }
  char** utf8 = static_cast<char**>(std::calloc(count > 0 ? count : 1, sizeof(char*)));
  if (utf8 == nullptr) return -1;
  int installIndex = -1;
  for (int i = 0; i < count; i++) {
    utf8[i] = OPL_os_toUtf8(argv[i]);
    if (std::strcmp(utf8[i], "-ginstall") == 0 && i + 1 < count) {
      i++;
      utf8[i] = OPL_os_normalizeInstallUrl(argv[i]);
      installIndex = i;
    }
  }
  int result = 0;
  if (instance == 1) {
    g_startBlock.argv = OPL_os_parseOptions(count, utf8, &g_startBlock.count);
    if (g_startBlock.argv == nullptr) {
      // A refused option: nothing starts, and the line says what was refused.
      std::fputs(OPL_os_optionRefusal(), stderr);
      std::fflush(stderr);
      result = 1;
    } else if (OPL_os_checkMemory()) {
      HANDLE closeEvent = CreateEventW(nullptr, FALSE, FALSE, u"zelkclose");
      HANDLE vmThread = OPL_os_startVmThread(&g_startBlock);
      WaitForSingleObject(closeEvent, INFINITE);
      CloseHandle(closeEvent);
      // The process's static destructors run when this returns: the VM thread must have ended
      // completely first, its thread-local teardown included.
      WaitForSingleObject(vmThread, INFINITE);
      CloseHandle(vmThread);
      // The status follows how the Java side ended (a failed command ends it with status 1).
      result = OPL_os_processStatus();
      // A run the platform cut short (its input script failed, its screen was lost) did not
      // do what it was run for.
      ZelkLinks* links = OPL_os_links();
      int cut = links->runEndStatus != nullptr ? links->runEndStatus() : 0;
      if (cut != 0) result = cut;
    } else {
      result = 1;  // the runtime never started: the message above says why
    }
    std::free(g_startBlock.argv);
    g_startBlock.argv = nullptr;
    OPL_os_releaseSingleInstance();
  } else if (window != nullptr && installIndex >= 0) {
    ZelkLinks* links = OPL_os_links();
    if (links->sendInstallHandOver != nullptr) {
      links->sendInstallHandOver(window, utf8[installIndex], static_cast<uint32_t>(std::strlen(utf8[installIndex])));
    }
  } else if (window == nullptr || count > 1) {
    // The other runtime owns the data root: running beside it would corrupt the suite
    // database, and only an install can be handed to its window.
    std::fprintf(stderr, "Another runtime holds the data root %s: %s\n", wce::dataRoot().c_str(),
                 window == nullptr ? "it has no window to take the request, nothing was done"
                                   : "only an install (-ginstall) can be handed to it, nothing was done");
    std::fflush(stderr);
    result = 1;
  }
  for (int i = 0; i < count; i++) std::free(utf8[i]);
  std::free(utf8);
  return result;
}

int OPL_os_winMain(LPCWSTR commandLine) {
  signal(SIGPIPE, SIG_IGN);
  OPL_os_loadRegistryProperties();
  if (OPL_os_initPlatform() == 0) return 1;
  static const WCHAR selector[] = u"\\Windows\\appdb\\selector.utf";
  static const WCHAR preinstall[] = u"\\Windows\\JPreinstall\\";
  if (OPL_file_getType(selector, static_cast<int>(wce::wideLength(selector))) != 1 &&
      OPL_file_getType(preinstall, static_cast<int>(wce::wideLength(preinstall))) == 2) {
    commandLine = u"-preinstall \\Windows\\JPreinstall\\ -manage";
  }
  int count = 0;
  WCHAR** argv = OPL_os_splitCommandLine(commandLine, &count, u"zelk.exe");
  int result = OPL_os_main(count, argv);
  OPL_os_freeArgv(count, argv);
  return result;
}

}  // extern "C"

std::u16string OPL_os_quoteArgument(const std::u16string& arg) {
  if (!arg.empty() && arg.find_first_of(u" \n\"") == std::u16string::npos) return arg;
  std::u16string out = u"\"";
  for (char16_t c : arg) {
    if (c == u'"') out.push_back(u'"');
    out.push_back(c);
  }
  return out + u"\"";
}
