// The push registry's store: parsing entry texts, registering and unregistering, the
// install bookkeeping, and loading and saving "pushlist.txt" (see push_registry.h). The
// active side (listeners, delivery, claiming) is in push_delivery.cpp.
#include "push_registry.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "push_internal.h"
#include "push_sms.h"
#include "zelk_file.h"

namespace push {

PushEntry* gList = nullptr;
bool gDirty = false;
PushEntry* gPending = nullptr;
AsynchContext* gListenerWaiter = nullptr;

namespace {

enum : int32_t { kMaxEntries = 1024, kAlarmDigits = 16, kFlagsDigits = 4 };

std::string gBaseDir = "/Windows/appdb/";
std::string gCurrentSuite;
bool gHaveCurrentSuite = false;
int64_t (*gClock)() = nullptr;

const char kSocketPrefix[] = "socket://:";
const char kSmsPrefix[] = "sms://:";
const char kAlarmPrefix[] = "alarm://";

// The value of a lower-case hexadecimal digit, or -1.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// True when s begins with prefix.
bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Reads digits only up to the end of field 0 (a comma or the end): the value, or -1 when
// the field holds something else or no digit, or the value passes 65535.
int32_t portOf(const char* digits) {
  int32_t value = 0;
  int count = 0;
  for (const char* p = digits; *p && *p != ','; ++p) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    if (value > 65535) return -1;
    ++count;
  }
  return count == 0 ? -1 : value;
}

// The start of field n (0..4) of the entry text, or null when it is missing.
const char* fieldStart(const char* text, int n) {
  const char* p = text;
  for (int i = 0; i < n; ++i) {
    p = std::strchr(p, ',');
    if (p == nullptr) return nullptr;
    ++p;
  }
  return p;
}

// Resets the listener fields of a freshly parsed entry.
void resetRuntimeFields(PushEntry* e) {
  e->runState = 0;
  e->registrationState = 0;
  e->deliveryHold = 0;
  e->listenerTimer = nullptr;
  e->timerWaiting = 0;
  e->timerLinked = 0;
  e->applicationWaiter = nullptr;
  e->openedByApplication = 0;
  e->acceptedSocket = -1;
  e->queue = nullptr;
}

}  // namespace

std::string toLatin1(PushText t) {
  std::string s;
  s.reserve(t.length > 0 ? static_cast<size_t>(t.length) : 0);
  for (int32_t i = 0; i < t.length; ++i) s += t.chars[i] > 0xFF ? '?' : static_cast<char>(t.chars[i]);
  return s;
}

std::string field(const PushEntry* e, int n) {
  const char* start = fieldStart(e->line + 1, n);
  if (start == nullptr) return std::string();
  if (n == 4) return std::string(start);
  const char* end = std::strchr(start, ',');
  return end ? std::string(start, end - start) : std::string(start);
}

int64_t now() {
  if (gClock) return gClock();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t alarmTime(const PushEntry* e) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(e->socketOrTimeHigh)) << 32) |
                              e->portOrTimeLow);
}

bool haveCurrentSuite(std::string* suite) {
  if (!gHaveCurrentSuite) return false;
  *suite = gCurrentSuite;
  return true;
}

bool parseEntry(PushEntry* e) {
  resetRuntimeFields(e);
  if (e->line[0] != 'P') return false;
  const char* text = e->line + 1;
  // The flags: lower-case hexadecimal only (the runtime writes nothing else); the last four count.
  uint16_t flags = 0;
  if (const char* f = fieldStart(text, 4)) {
    for (const char* p = f; *p; ++p) {
      int v = hexValue(*p);
      if (v < 0) return false;
      flags = static_cast<uint16_t>((flags << 4) | v);
    }
  }
  e->flags = flags;
  if (startsWith(text, kSocketPrefix)) {
    int32_t port = portOf(text + std::strlen(kSocketPrefix));
    if (port < 1) return false;
    e->kind = kPushSocket;
    e->portOrTimeLow = static_cast<uint32_t>(port);
    e->socketOrTimeHigh = -1;
    return true;
  }
  if (startsWith(text, kSmsPrefix)) {
    int32_t port = portOf(text + std::strlen(kSmsPrefix));
    if (port < 0) return false;
    e->kind = kPushSms;
    e->portOrTimeLow = static_cast<uint32_t>(port);
    e->socketOrTimeHigh = -1;
    return true;
  }
  if (startsWith(text, kAlarmPrefix) && text[std::strlen(kAlarmPrefix)] == ',') {
    const char* digits = text + std::strlen(kAlarmPrefix) + 1;
    uint64_t time = 0;
    for (int i = 0; i < kAlarmDigits; ++i) {
      int v = hexValue(digits[i]);
      if (v < 0) return false;
      time = (time << 4) | static_cast<uint64_t>(v);
    }
    if (digits[kAlarmDigits] != ',') return false;
    e->kind = kPushAlarm;
    e->portOrTimeLow = static_cast<uint32_t>(time);
    e->socketOrTimeHigh = static_cast<int32_t>(static_cast<uint32_t>(time >> 32));
    e->runState = 5;
    return true;
  }
  return false;
}

// An entry made from a line ('P' and text, without the line feed), or null.
PushEntry* makeEntry(const std::string& line) {
  if (line.size() + 2 > static_cast<size_t>(kPushLineLimit)) return nullptr;
  PushEntry* e = new (std::nothrow) PushEntry;
  if (e == nullptr) return nullptr;
  std::memset(e, 0, sizeof(*e));
  std::memcpy(e->line, line.data(), line.size());
  e->line[line.size()] = 0;
  if (!parseEntry(e)) {
    delete e;
    return nullptr;
  }
  return e;
}

int32_t entryCount() {
  int32_t n = 0;
  for (PushEntry* e = gList; e; e = e->next) ++n;
  return n;
}

void freeEntry(PushEntry* e) {
  if (e->kind == kPushSocket || e->kind == kPushSms) closeListener(e);
  while (e->queue) {
    WmaMessage* m = e->queue;
    e->queue = m->next;
    WMA_freeMessage(m);
  }
  if (gPending == e) gPending = nullptr;
  delete e;
}

// Frees every entry the predicate selects.
template <typename Pred>
void freeWhere(Pred pred) {
  for (PushEntry** link = &gList; *link;) {
    PushEntry* e = *link;
    if (pred(e)) {
      *link = e->next;
      freeEntry(e);
    } else {
      link = &e->next;
    }
  }
}

void wakeListenerWaiter() {
  AsynchContext* waiter = gListenerWaiter;
  gListenerWaiter = nullptr;
  if (waiter) Zelk_wakeAsynch(waiter);
}

namespace {

// Device paths of the list and of the copy written before the replace.
std::u16string devicePath(const char* name) {
  std::string s = gBaseDir + name;
  return std::u16string(s.begin(), s.end());
}

// The base directory holds ASCII only and leaves room in the 512-byte path buffer.
bool usableBaseDir() {
  if (gBaseDir.size() > 243) return false;
  for (char c : gBaseDir) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  }
  return true;
}

// Writes every live entry into the copy and puts it in place of the list in one step, so a
// crash leaves the old list or the new one; a failed write leaves the old list untouched.
bool writeList() {
  if (!usableBaseDir()) return false;
  std::u16string temp = devicePath("pushlist.wrt");
  std::u16string target = devicePath("pushlist.txt");
  FileHandle h{};
  if (OPL_file_open(temp.data(), static_cast<int>(temp.size()), 2, 0, &h) != 0) return false;
  bool ok = OPL_file_truncate(h, 0) == 0;
  for (PushEntry* e = gList; e && ok; e = e->next) {
    if (e->kind == kPushDeleted) continue;
    std::string out(e->line);
    out += '\n';
    ok = OPL_file_write(h, out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
  }
  ok = OPL_file_flush(h) == 0 && ok;
  ok = OPL_file_close(h) == 0 && ok;
  if (!ok) {
    OPL_file_delete(temp.data(), static_cast<int>(temp.size()));
    return false;
  }
  return OPL_file_replace(temp.data(), static_cast<int>(temp.size()), target.data(),
                         static_cast<int>(target.size())) == 0;
}

// Feeds file bytes to the line reader: lines of 512 bytes or more are skipped (the rest of
// the file is still read), as are comments, short lines and lines that do not parse.
struct LineReader {
  char buffer[kPushLineLimit];
  size_t used = 0;
  bool overlong = false;
  PushEntry* head = nullptr;
  int32_t count = 0;

  void feed(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      char c = bytes[i];
      if (c == '\n') {
        if (!overlong) take(std::string(buffer, used));
        used = 0;
        overlong = false;
      } else if (!overlong) {
        if (used + 1 >= sizeof(buffer)) {
          overlong = true;
        } else {
          buffer[used++] = c;
        }
      }
    }
  }

  void take(const std::string& line) {
    if (line.size() < 9 || line[0] == '#' || line[0] != 'P' || count >= kMaxEntries) return;
    PushEntry* e = makeEntry(line);
    if (e == nullptr) return;
    e->next = head;
    head = e;
    ++count;
  }
};

// Replaces the list with the reader's entries (in reverse order of the file).
void adopt(LineReader& reader) {
  freeWhere([](PushEntry*) { return true; });
  gList = reader.head;
  gDirty = false;
}

}  // namespace

void saveIfDirty() {
  if (!gDirty) return;
  if (writeList()) gDirty = false;
  wakeListenerWaiter();
}

void setCurrentSuite(const char* suite) {
  gHaveCurrentSuite = suite != nullptr;
  gCurrentSuite = suite ? suite : "";
}

}  // namespace push

using namespace push;

PushAscii::PushAscii(const char* s) : units(s, s + std::strlen(s)) {}

void PUSH_setBaseDir(const char* baseDir) { gBaseDir = baseDir ? baseDir : ""; }
void PUSH_setClock(int64_t (*clock)()) { gClock = clock; }
void PUSH_setCurrentSuite(const char* suite) { setCurrentSuite(suite); }

bool PUSH_listPath(std::string* hostPath) {
  if (!usableBaseDir()) return false;
  std::u16string path = devicePath("pushlist.txt");
  WCHAR native[260];
  if (OPL_file_toNativePath(path.data(), static_cast<int>(path.size()), native) < 0) return false;
  std::string s;
  for (const WCHAR* p = native; *p; ++p) s += *p == '\\' ? '/' : static_cast<char>(*p);
  *hostPath = s;
  return true;
}

namespace {

// A field a registration may store: printable ASCII without ',' (a comma, a line feed or a
// control character would rewrite the other fields or forge lines of the list).
bool plainField(PushText t) {
  for (int32_t i = 0; i < t.length; ++i) {
    uint16_t c = t.chars[i];
    if (c < 0x20 || c > 0x7E || c == ',') return false;
  }
  return true;
}

// Digits only, at least one.
bool allDigits(const std::string& s, size_t from) {
  if (s.size() <= from) return false;
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// The connection strings a registration may name.
bool knownConnection(const std::string& c) {
  if (startsWith(c.c_str(), kSocketPrefix)) return allDigits(c, std::strlen(kSocketPrefix));
  if (startsWith(c.c_str(), kSmsPrefix)) return allDigits(c, std::strlen(kSmsPrefix));
  return c == kAlarmPrefix;
}

// The socket or SMS entry whose connection field is exactly connection.
PushEntry* findConnection(const std::string& connection) {
  for (PushEntry* e = gList; e; e = e->next) {
    if ((e->kind == kPushSocket || e->kind == kPushSms) && field(e, 0) == connection) return e;
  }
  return nullptr;
}

}  // namespace

PushError PUSH_register(PushText connection, PushText filter, PushText midlet, PushText suite, PushText flags,
                        bool runTime) {
  std::string c = toLatin1(connection), f = toLatin1(filter), m = toLatin1(midlet), s = toLatin1(suite),
              fl = toLatin1(flags);
  if (!plainField(connection) || !plainField(filter) || !plainField(midlet) || !plainField(suite) ||
      !plainField(flags) || !knownConnection(c)) {
    return kPushConnectionNotFound;
  }
  if (fl.size() != kFlagsDigits) return kPushConnectionNotFound;
  for (char ch : fl) {
    if (hexValue(ch) < 0) return kPushConnectionNotFound;
  }
  if (PushEntry* existing = findConnection(c)) {
    if (runTime || field(existing, 3) != s || existing->registrationState != 1) return kPushIOException;
    if (field(existing, 2) == m && field(existing, 1) == f) {
      existing->registrationState = 3;
      return kPushOk;
    }
  }
  std::string line = "P" + c + "," + f + "," + m + "," + s + "," + fl;
  // A line that would not fit the reader's buffer would hide itself on the next load.
  if (line.size() + 2 > static_cast<size_t>(kPushLineLimit)) return kPushIllegalArgument;
  if (entryCount() >= kMaxEntries) return kPushOutOfMemory;
  if (startsWith(c.c_str(), kSocketPrefix)) {
    int32_t port = portOf(c.c_str() + std::strlen(kSocketPrefix));
    if (port < 1) return kPushIllegalArgument;
  }
  PushEntry* e = makeEntry(line);
  if (e == nullptr) {
    if (startsWith(c.c_str(), kSmsPrefix)) return kPushIllegalArgument;  // port beyond 65535
    return kPushConnectionNotFound;
  }
  e->registrationState = runTime ? 4 : 2;
  e->next = gList;
  gList = e;
  gDirty = true;
  return kPushOk;
}

PushError PUSH_registerAlarm(PushText entryText, int64_t time, int64_t* previous) {
  *previous = 0;
  std::string text = toLatin1(entryText);
  // "midlet,suite,0000": the MIDlet and suite must be plain fields.
  size_t comma = text.find(',');
  size_t second = comma == std::string::npos ? std::string::npos : text.find(',', comma + 1);
  if (second == std::string::npos || text.substr(second) != ",0000") return kPushIllegalArgument;
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) return kPushIllegalArgument;
  }
  std::string midlet = text.substr(0, comma), suite = text.substr(comma + 1, second - comma - 1);
  char digits[kAlarmDigits + 1];
  std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(time));
  for (PushEntry* e = gList; e; e = e->next) {
    if (e->kind != kPushAlarm || field(e, 2) != midlet || field(e, 3) != suite) continue;
    *previous = alarmTime(e);
    if (time == 0) {
      e->kind = kPushDeleted;
    } else {
      std::memcpy(e->line + 1 + std::strlen(kAlarmPrefix) + 1, digits, kAlarmDigits);
      PushEntry* next = e->next;
      parseEntry(e);
      e->next = next;
    }
    gDirty = true;
    wakeListenerWaiter();
    return kPushOk;
  }
  if (time == 0) return kPushOk;
  std::string line = std::string("P") + kAlarmPrefix + "," + digits + "," + text;
  if (line.size() + 2 > static_cast<size_t>(kPushLineLimit)) return kPushIllegalArgument;
  if (entryCount() >= kMaxEntries) return kPushOutOfMemory;
  PushEntry* e = makeEntry(line);
  if (e == nullptr) return kPushIllegalArgument;
  e->next = gList;
  gList = e;
  gDirty = true;
  wakeListenerWaiter();
  return kPushOk;
}

int32_t PUSH_unregister(PushText connection, PushText suite, PushError* error) {
  *error = kPushOk;
  PushEntry* e = findConnection(toLatin1(connection));
  if (e == nullptr) return 0;
  if (field(e, 3) != toLatin1(suite)) {
    *error = kPushSecurity;
    return 0;
  }
  PUSH_control(e, kPushRearm | kPushClose | kPushDelete);
  return 1;
}

int32_t PUSH_listEntries(bool onlyAvailable, PushText suite, PushEntry** out, int32_t capacity) {
  std::string s = toLatin1(suite);
  int32_t n = 0;
  for (PushEntry* e = gList; e; e = e->next) {
    if (e->kind != kPushSocket && e->kind != kPushSms) continue;
    if (field(e, 3) != s || (onlyAvailable && e->runState != 6)) continue;
    if (out && n < capacity) out[n] = e;
    ++n;
  }
  return n;
}

int32_t PUSH_listAllEntries(PushEntry** out, int32_t capacity) {
  int32_t n = 0;
  for (PushEntry* e = gList; e; e = e->next) {
    if (e->kind == kPushDeleted) continue;
    if (out && n < capacity) out[n] = e;
    ++n;
  }
  return n;
}

bool PUSH_getEntryField(const PushEntry* entry, int32_t n, std::string* out) {
  if (n < 0 || n > 4) return false;
  *out = field(entry, n);
  return true;
}

bool PUSH_getOwnEntryField(PushText connection, int32_t n, PushText suite, std::string* out) {
  PushEntry* e = findConnection(toLatin1(connection));
  if (e == nullptr || field(e, 3) != toLatin1(suite)) return false;
  return PUSH_getEntryField(e, n, out);
}

void PUSH_markSuiteEntries(PushText suite, bool carryOver) {
  std::string s = toLatin1(suite);
  for (PushEntry* e = gList; e; e = e->next) {
    if (e->kind == kPushDeleted || field(e, 3) != s) continue;
    if (carryOver) {
      e->registrationState = 1;
    } else {
      PUSH_control(e, kPushRearm | kPushClose | kPushDelete);
    }
  }
  saveIfDirty();
}

void PUSH_settleSuiteEntries(PushText suite, bool commit, bool runTime) {
  std::string s = toLatin1(suite);
  for (PushEntry* e = gList; e; e = e->next) {
    if (e->kind == kPushDeleted || e->registrationState == 0 || field(e, 3) != s) continue;
    int state = e->registrationState;
    if (runTime) {
      PUSH_control(e, commit ? kPushArm : kPushDelete);
    } else if (commit) {
      if (state == 1) PUSH_control(e, kPushRearm | kPushClose | kPushDelete);
      if (state == 2) PUSH_control(e, kPushArm);
    } else if (state == 2) {
      PUSH_control(e, kPushRearm | kPushClose | kPushDelete);
    }
    e->registrationState = 0;
  }
  saveIfDirty();
}

void PUSH_loadFromText(const char* bytes, size_t size) {
  LineReader reader;
  reader.feed(bytes, size);
  adopt(reader);
}

extern "C" void PUSH_load(int32_t arm) {
  LineReader reader;
  if (usableBaseDir()) {
    std::u16string path = devicePath("pushlist.txt");
    FileHandle h{};
    if (OPL_file_open(path.data(), static_cast<int>(path.size()), 1, 0, &h) == 0) {
      char chunk[1024];
      for (;;) {
        int n = OPL_file_read(h, chunk, sizeof(chunk));
        if (n <= 0) break;
        reader.feed(chunk, static_cast<size_t>(n));
      }
      OPL_file_close(h);
    }
  }
  adopt(reader);
  if (arm) {
    for (PushEntry* e = gList; e; e = e->next) PUSH_control(e, kPushArm);
    gPending = nullptr;
    gListenerWaiter = nullptr;
  }
}

extern "C" void PUSH_armAll() {
  for (PushEntry* e = gList; e; e = e->next) PUSH_control(e, kPushArm);
  gPending = nullptr;
  gListenerWaiter = nullptr;
}

extern "C" void PUSH_resetAfterRestart() {
  // The Java side has ended: its threads' contexts are gone and must not be woken.
  for (PushEntry* e = gList; e; e = e->next) e->applicationWaiter = nullptr;
  gListenerWaiter = nullptr;
  freeWhere([](PushEntry* e) {
    return e->kind == kPushDeleted || e->registrationState == 2 || e->registrationState == 4;
  });
  for (PushEntry* e = gList; e; e = e->next) {
    e->registrationState = 0;
    PUSH_control(e, kPushArm);
    if (e->kind == kPushSocket || e->kind == kPushSms) {
      if (e->deliveryHold == 3) e->deliveryHold = 2;
      else if (e->deliveryHold != 2) e->deliveryHold = 0;
    } else {
      e->deliveryHold = 0;
    }
  }
  saveIfDirty();
  gPending = nullptr;
  gListenerWaiter = nullptr;
}

extern "C" void PUSH_shutdown() {
  for (PushEntry* e = gList; e; e = e->next) e->applicationWaiter = nullptr;
  gListenerWaiter = nullptr;
  saveIfDirty();
  for (PushEntry* e = gList; e; e = e->next) PUSH_control(e, kPushRearm | kPushClose);
  freeWhere([](PushEntry*) { return true; });
  gPending = nullptr;
}

PushEntry* PUSH_firstEntry() { return gList; }
PushEntry* PUSH_pendingDelivery() { return gPending; }
