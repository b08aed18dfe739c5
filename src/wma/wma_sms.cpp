// The SMS layer's service over the spool folder (sending, reading with joining) and its
// port registrations (see wma_sms.h).
#include "wma_sms.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <new>

#include "push_registry.h"
#include "wce/dataroot.h"

namespace {

const char kDefaultNumber[] = "5550100";

struct Registration {
  Registration* next;
  WmaMessage* messages;  // oldest first
  int32_t flags;
  int32_t port;
  PushEntry* entry;  // a claimed push entry, else null
};

Registration* gRegistrations = nullptr;
bool gUsed = false;
AsynchContext* gReceiveWaiter = nullptr;
uint16_t gReference = 1;
std::string gSpool;
std::string gNumber;
int64_t (*gClock)() = nullptr;
uint32_t gRecordCounter = 0;

int64_t nowMillis() {
  if (gClock) return gClock();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A number may name a folder: an optional leading '+', then 1 to limit-1 more digits.
bool validNumber(const std::string& n, size_t limit) {
  if (n.empty() || n.size() > limit) return false;
  size_t from = n[0] == '+' ? 1 : 0;
  if (from == n.size()) return false;
  for (size_t i = from; i < n.size(); ++i) {
    if (n[i] < '0' || n[i] > '9') return false;
  }
  return true;
}

// The number of UTF-16 units as text; false for a unit outside ASCII.
bool numberText(const uint16_t* units, int32_t length, std::string* out) {
  out->clear();
  if (length < 0) return false;
  for (int32_t i = 0; i < length; ++i) {
    if (units[i] > 0x7E) return false;
    *out += static_cast<char>(units[i]);
  }
  return true;
}

std::string folderOf(const std::string& number) { return WMA_spoolFolder() + "/" + number; }

// Writes bytes into folder as a new record, in place only when complete.
bool writeRecord(const std::string& folder, const std::vector<uint8_t>& bytes, int64_t time) {
  char name[64];
  std::snprintf(name, sizeof(name), "%016llx-%08x-%08x", static_cast<unsigned long long>(time),
                static_cast<unsigned>(getpid()), ++gRecordCounter);
  std::string temp = folder + "/.tmp-" + name;
  std::string target = folder + "/" + name + ".sms";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == bytes.size() && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Advances the reference: 1 to 254, never 0 or 255.
void advanceReference() {
  gReference = static_cast<uint16_t>(gReference + 1);
  if (gReference >= 255 || gReference == 0) gReference = 1;
}

// A spool record with the facts that group it.
struct Spooled {
  std::string path;
  WmaRecord record;
  int32_t destinationPort = -1;
  int32_t sourcePort = -1;
  int32_t reference = -1;  // -1: alone
  int32_t total = 1;
  int32_t sequence = 1;
};

// Reads and decodes a record file; false (the caller drops it) when it is malformed.
bool readSpooled(const std::string& path, Spooled* s) {
  s->path = path;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[1024];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (bytes.size() + static_cast<size_t>(n) > static_cast<size_t>(kWmaMaxRecordBytes)) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  close(fd);
  if (!ok || !WMA_decodeRecord(bytes.data(), bytes.size(), &s->record)) return false;
  const WmaRecord& r = s->record;
  if (r.kind == 2) {
    WmaHeaderInfo info;
    if (!WMA_parseHeader(r.header.data(), r.header.size(), &info)) return false;
    s->destinationPort = info.destinationPort;
    s->sourcePort = info.sourcePort;
    s->reference = info.reference;
    s->total = info.total;
    s->sequence = info.sequence;
  } else {
    s->destinationPort = r.destinationPort;
    s->sourcePort = r.sourcePort;
    s->reference = r.total > 1 ? r.reference : -1;
    s->total = r.total;
    s->sequence = r.sequence;
  }
  return true;
}

// Same message: same sender, kind and concatenation reference and total.
bool sameGroup(const Spooled& a, const Spooled& b) {
  return a.reference >= 0 && a.reference == b.reference && a.total == b.total && a.record.kind == b.record.kind &&
         a.record.sender == b.record.sender;
}

// The message made of the records (in sequence order), or null without memory.
WmaMessage* buildMessage(const std::vector<const Spooled*>& parts) {
  const Spooled& first = *parts[0];
  size_t length = 0;
  for (const Spooled* p : parts) length += p->record.payload.size();
  WmaMessage* m = new (std::nothrow) WmaMessage();
  if (m == nullptr) return nullptr;
  m->payload = length ? new (std::nothrow) uint8_t[length] : nullptr;
  if (length && m->payload == nullptr) {
    delete m;
    return nullptr;
  }
  size_t at = 0;
  for (const Spooled* p : parts) {
    if (!p->record.payload.empty()) std::memcpy(m->payload + at, p->record.payload.data(), p->record.payload.size());
    at += p->record.payload.size();
  }
  m->payloadLength = static_cast<uint32_t>(length);
  std::snprintf(m->sender, sizeof(m->sender), "%s", first.record.sender.c_str());
  m->senderLength = static_cast<int32_t>(std::strlen(m->sender));
  m->kind = first.record.kind;
  m->encoding = first.record.encoding;
  m->sourcePort = first.sourcePort;
  m->destinationPort = first.destinationPort;
  m->time = first.record.time;
  return m;
}

// Takes the oldest complete message from the own number's folder (its records deleted);
// malformed records are deleted on the way; null when nothing complete waits.
WmaMessage* readSpool() {
  std::string folder = folderOf(WMA_ownNumber());
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return nullptr;
  std::vector<std::string> names;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name.size() > 4 && name[0] != '.' && name.compare(name.size() - 4, 4, ".sms") == 0) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  if (names.size() > static_cast<size_t>(kWmaMaxScan)) names.resize(kWmaMaxScan);
  std::vector<Spooled> records;
  records.reserve(names.size());
  for (const std::string& name : names) {
    Spooled s;
    if (!readSpooled(folder + "/" + name, &s)) {
      unlink((folder + "/" + name).c_str());
      continue;
    }
    records.push_back(std::move(s));
    const Spooled& head = records.back();
    std::vector<const Spooled*> parts;
    if (head.reference < 0) {
      parts.push_back(&head);
    } else {
      // A part: complete when every sequence number of its group has arrived.
      std::vector<const Spooled*> bySeq(static_cast<size_t>(head.total) + 1, nullptr);
      for (const Spooled& other : records) {
        if (sameGroup(head, other) && bySeq[other.sequence] == nullptr) bySeq[other.sequence] = &other;
      }
      bool complete = true;
      for (int32_t i = 1; i <= head.total; ++i) complete = complete && bySeq[i] != nullptr;
      if (!complete) continue;
      parts.assign(bySeq.begin() + 1, bySeq.end());
    }
    // Deleting claims the records: another reader of the folder may have taken them first.
    bool mine = true;
    for (const Spooled* p : parts) mine = unlink(p->path.c_str()) == 0 && mine;
    if (!mine) return nullptr;
    return buildMessage(parts);
  }
  return nullptr;
}

Registration* findRegistration(int32_t port) {
  for (Registration* r = gRegistrations; r; r = r->next) {
    if (r->port == port) return r;
  }
  return nullptr;
}

void freeMessages(WmaMessage* m) {
  while (m) {
    WmaMessage* next = m->next;
    WMA_freeMessage(m);
    m = next;
  }
}

void forgetReceiveWaiter(AsynchContext* c) {
  if (gReceiveWaiter == c) gReceiveWaiter = nullptr;
}

}  // namespace

void WMA_setSpoolFolder(const std::string& hostPath) { gSpool = hostPath; }
void WMA_setOwnNumber(const std::string& number) { gNumber = number; }
void WMA_setClock(int64_t (*now)()) { gClock = now; }
uint8_t WMA_nextReference() { return static_cast<uint8_t>(gReference); }
void WMA_setNextReference(uint16_t reference) { gReference = reference; }

const std::string& WMA_spoolFolder() {
  if (gSpool.empty()) {
    const char* setting = std::getenv("ZELK_SMS_SPOOL");
    gSpool = setting && *setting ? setting : wce::platformStateDir() + "/sms";
  }
  return gSpool;
}

const std::string& WMA_ownNumber() {
  if (gNumber.empty()) {
    const char* setting = std::getenv("ZELK_SMS_NUMBER");
    gNumber = setting && validNumber(setting, 33) ? setting : kDefaultNumber;
  }
  return gNumber;
}

int32_t WMA_sendText(const uint16_t* number, int32_t numberLength, int32_t localPort, int32_t destinationPort,
                     int32_t type, const uint16_t* text, int32_t textLength) {
  if (type != kWmaGsm && type != kWmaUcs2) return -1;
  int32_t each = 0;
  int32_t segments = WMA_countSegments(textLength, destinationPort, type, &each);
  std::string to;
  if (segments < 1 || segments > kWmaMaxSegments || textLength < 0) return -1;
  if (!numberText(number, numberLength, &to) || !validNumber(to, kWmaMaxTextNumber)) return -1;
  std::string folder = folderOf(to);
  if (!wce::makeDirectories(folder)) return -1;
  uint8_t reference = static_cast<uint8_t>(gReference);
  int64_t time = nowMillis();
  bool ok = true;
  for (int32_t seq = 1; seq <= segments && ok; ++seq) {
    WmaRecord r;
    r.kind = 2;
    r.encoding = static_cast<uint8_t>(type);
    r.time = time;
    r.sender = WMA_ownNumber();
    r.header = WMA_textHeader(destinationPort, localPort, segments, seq, reference);
    int32_t from = (seq - 1) * each;
    int32_t count = std::min(each, textLength - from);
    for (int32_t i = 0; i < count; ++i) {
      uint16_t unit = text[from + i];
      r.payload.push_back(static_cast<uint8_t>(unit));
      r.payload.push_back(static_cast<uint8_t>(unit >> 8));
    }
    ok = writeRecord(folder, WMA_encodeRecord(r), time);
  }
  advanceReference();
  return ok ? 1 : 0;
}

int32_t WMA_sendDatagram(const uint16_t* number, int32_t numberLength, int32_t localPort, int32_t destinationPort,
                         const uint8_t* bytes, int32_t length) {
  std::string to;
  if (length < 0 || !numberText(number, numberLength, &to) || !validNumber(to, kWmaMaxDatagramNumber)) return -1;
  int32_t each = 0;
  int32_t segments = WMA_countSegments(length, destinationPort, kWmaBinary, &each);
  if (segments < 1 || segments > kWmaMaxSegments) return -1;
  std::string folder = folderOf(to);
  if (!wce::makeDirectories(folder)) return -1;
  int64_t time = nowMillis();
  for (int32_t seq = 1; seq <= segments; ++seq) {
    WmaRecord r;
    r.kind = 1;
    r.encoding = kWmaBinary;
    r.time = time;
    r.sender = WMA_ownNumber();
    r.sourcePort = (localPort < 0 || destinationPort < 0) ? 0 : localPort;
    r.destinationPort = destinationPort < 0 ? 0 : destinationPort;
    r.reference = gReference;
    r.total = static_cast<uint8_t>(segments);
    r.sequence = static_cast<uint8_t>(seq);
    int32_t from = (seq - 1) * each;
    int32_t count = std::min(each, length - from);
    r.payload.assign(bytes + from, bytes + from + count);
    if (!writeRecord(folder, WMA_encodeRecord(r), time)) return -1;
  }
  advanceReference();
  return 1;
}

int32_t WMA_registerPort(int32_t port, int32_t flags) {
  Registration* r = new (std::nothrow) Registration{gRegistrations, nullptr, flags, port, nullptr};
  if (r == nullptr) return -1;
  gRegistrations = r;
  gUsed = true;
  WMA_receiveOne(port);
  return 0;
}

void WMA_releasePort(int32_t port) {
  for (Registration** link = &gRegistrations; *link; link = &(*link)->next) {
    if ((*link)->port == port) {
      Registration* r = *link;
      *link = r->next;
      freeMessages(r->messages);
      delete r;
      return;
    }
  }
}

int32_t WMA_openPort(int32_t port, int32_t flags, int32_t* error) {
  *error = kPushOk;
  PushError claimError = kPushOk;
  if (PushEntry* entry = PUSH_claimSmsEntry(port, &claimError)) {
    Registration* r = findRegistration(port);
    if (r == nullptr) return 0;
    r->entry = entry;
    return 1;
  }
  if (claimError != kPushOk) {
    *error = claimError;
    return 0;
  }
  Registration* r = new (std::nothrow) Registration{gRegistrations, nullptr, flags, port, nullptr};
  if (r == nullptr) return 0;
  gRegistrations = r;
  gUsed = true;
  WMA_receiveOne(port);
  return 1;
}

void WMA_unregisterPort(int32_t, int32_t) {}

void WMA_receiveOne(int32_t port) {
  if (findRegistration(port) == nullptr) return;
  // Messages for ports nobody opened are consumed and dropped; reading on past a few of them
  // keeps them from delaying a message that has a taker by a whole polling round each.
  for (int32_t dropped = 0; dropped < kWmaMaxDropsPerRead; ++dropped) {
    WmaMessage* m = readSpool();
    if (m == nullptr) return;
    Registration* r = m->destinationPort >= 0 ? findRegistration(m->destinationPort) : nullptr;
    if (r == nullptr) {
      WMA_freeMessage(m);
      continue;
    }
    if (r->flags & kSmsPushOwned) {
      PUSH_queueSms(m);
      PUSH_wakeListener();
    } else {
      // Kept in arrival order: one sender's messages reach the application as sent.
      m->next = nullptr;
      WmaMessage** tail = &r->messages;
      while (*tail) tail = &(*tail)->next;
      *tail = m;
      WMA_wakeReceiver();
    }
    return;
  }
}

WmaMessage* WMA_receiveIn(AsynchContext* c) {
  for (Registration* r = gRegistrations; r; r = r->next) {
    if (r->entry) {
      if (WmaMessage* m = PUSH_takeMessage(r->entry)) return m;
    } else if (!(r->flags & kSmsPushOwned)) {
      WMA_receiveOne(r->port);
      if (WmaMessage* m = r->messages) {
        r->messages = m->next;
        m->next = nullptr;
        return m;
      }
    }
  }
  gReceiveWaiter = c;
  c->state = kAsynchWaitRequested;
  c->timeout = 5000;
  c->cleanupHook = forgetReceiveWaiter;
  return nullptr;
}

void WMA_freeMessage(WmaMessage* m) {
  if (m == nullptr) return;
  delete[] m->payload;
  delete m;
}

void WMA_wakeReceiver() {
  AsynchContext* waiter = gReceiveWaiter;
  gReceiveWaiter = nullptr;
  if (waiter) Zelk_wakeAsynch(waiter);
}

extern "C" void WMA_releaseAppPorts() {
  if (!gUsed) return;
  gReceiveWaiter = nullptr;
  for (Registration** link = &gRegistrations; *link;) {
    Registration* r = *link;
    if (r->flags & kSmsPushOwned) {
      if (r->entry) PUSH_releaseFromApp(r->entry);
      r->entry = nullptr;
      link = &r->next;
    } else {
      *link = r->next;
      freeMessages(r->messages);
      delete r;
    }
  }
}

int32_t WMA_registrationCount() {
  int32_t n = 0;
  for (Registration* r = gRegistrations; r; r = r->next) ++n;
  return n;
}

int32_t WMA_filedCount(int32_t port) {
  Registration* r = findRegistration(port);
  int32_t n = 0;
  for (WmaMessage* m = r ? r->messages : nullptr; m; m = m->next) ++n;
  return n;
}
