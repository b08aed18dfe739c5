// The item store on disk (see pim_store.h).
#include "pim_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wce/files.h"

namespace pim {

namespace {

// Keeps each item as one small text file and numbers the items from a single counter shared by the
// three kinds. Writing goes from a property map through encodeItem to writeAtomically; reading
// goes through readFile to decodeItem, which undoes the escapes that appendEscaped produces.
// create makes the folders first, then takes an identifier, then writes the item. No index is kept
// in memory: ids lists the folder on each call, and nextAfter and takeIdentifier build on that
// listing. The array here is indexed by Kind, whose values start at 1, so entry 0 is a filler.
const char* const kKindDirs[] = {"", "contacts", "calendar", "tasks"};
const char* const kCounterName = "counter";

// Appends s with backslash escapes for "\\", CR, LF and (in names) "=".
void appendEscaped(std::string* out, const std::string& s, bool name) {
  // A raw newline never reaches the output, nor does a raw '=' in a name, so decodeItem can split
  // at the first of each. The name a=b is written as a\eb, while the value a=b stays as it is.
  for (char c : s) {
    if (c == '\\') {
      *out += "\\\\";
    } else if (c == '\n') {
      *out += "\\n";
    } else if (c == '\r') {
      *out += "\\r";
    } else if (name && c == '=') {
      *out += "\\e";
    } else {
      out->push_back(c);
    }
  }
}

// Undoes appendEscaped over [b, e); false for a dangling or unknown escape.
bool unescape(const char* b, const char* e, std::string* out) {
  out->clear();
  for (const char* p = b; p < e; ++p) {
    if (*p != '\\') {
      out->push_back(*p);
      continue;
    }
    if (++p == e) {
      return false;
    }
    switch (*p) {
      case '\\': out->push_back('\\'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 'e': out->push_back('='); break;
      default: return false;
    }
  }
  return true;
}

// Whether the whole text is a hexadecimal identifier without leading zeros, above 0.
bool parseHexName(const char* name, uint32_t* id) {
  size_t n = std::strlen(name);
  // Eight digits are the most that fit in 32 bits. Refusing a leading zero here and upper-case
  // digits below leaves one file name per identifier, the one itemPath prints: 1a is accepted as
  // 26, while 01a, 1A and 1a.tmp are not.
  if (n == 0 || n > 8 || name[0] == '0') {
    return false;
  }
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (d < 0) {
      return false;
    }
    v = v * 16 + static_cast<uint32_t>(d);
  }
  *id = v;
  return true;
}

// Syncs a directory so that a rename in it survives a power loss.
void syncDir(const std::string& dir) {
  // Best effort: a failure is not reported, since the change to the directory has already been
  // made.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The directory part of a path.
std::string dirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

std::string encodeItem(const Props& props) {
  std::string out = "ZELKPIM1\n";
  // The map iterates in name order, so equal properties give the same bytes.
  for (const auto& kv : props) {
    appendEscaped(&out, kv.first, true);
    out += '=';
    out.push_back(kv.second.type);
    out += ':';
    appendEscaped(&out, kv.second.value, false);
    out += '\n';
  }
  return out;
}

bool decodeItem(const char* data, size_t size, Props* props) {
  props->clear();
  static const char kHead[] = "ZELKPIM1\n";
  // The size test comes before memcmp, so a file shorter than the header is not compared past its
  // end. The header alone is a valid item with no properties.
  if (size > kMaxItemFile || size < sizeof(kHead) - 1 || std::memcmp(data, kHead, sizeof(kHead) - 1) != 0) {
    return false;
  }
  const char* p = data + sizeof(kHead) - 1;
  const char* end = data + size;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (nl == nullptr) {
      props->clear();
      return false;  // the last line must be whole
    }
    const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(nl - p)));
    // The shortest legal rest of a line is '=', a type letter and ':', so in "a=s:" the newline
    // lies 3 past the '=' and the value is empty. A zero byte needs its own test because strchr
    // also finds the terminator of "sidb".
    if (eq == nullptr || nl - eq < 3 || eq[2] != ':' || std::strchr("sidb", eq[1]) == nullptr || eq[1] == 0) {
      props->clear();
      return false;
    }
    std::string name;
    Prop prop;
    prop.type = eq[1];
    // The value starts after "=s:" and may itself contain '='. A name that occurs twice is no
    // error: the later line replaces the earlier one.
    if (!unescape(p, eq, &name) || name.empty() || !unescape(eq + 3, nl, &prop.value)) {
      props->clear();
      return false;
    }
    (*props)[name] = prop;
    p = nl + 1;
  }
  return true;
}

std::string text(const Props& p, const std::string& name) {
  auto it = p.find(name);
  return it == p.end() ? std::string() : it->second.value;
}

long long integer(const Props& p, const std::string& name) {
  auto it = p.find(name);
  // The type letter is not consulted, and parsing stops at the first character that does not fit:
  // 12.5 reads as 12, and text without leading digits as 0.
  return it == p.end() ? 0 : std::strtoll(it->second.value.c_str(), nullptr, 10);
}

double date(const Props& p, const std::string& name) {
  auto it = p.find(name);
  if (it == p.end() || it->second.value.empty()) {
    return kNoDate;
  }
  return std::strtod(it->second.value.c_str(), nullptr);
}

bool flag(const Props& p, const std::string& name) {
  return integer(p, name) != 0;
}

void setText(Props* p, const std::string& name, const std::string& value) {
  (*p)[name] = Prop{'s', value};
}

void setInteger(Props* p, const std::string& name, long long value) {
  (*p)[name] = Prop{'i', std::to_string(value)};
}

void setDate(Props* p, const std::string& name, double value) {
  char buf[40];
  // Seventeen significant digits are enough for strtod in date to give back the same double.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  (*p)[name] = Prop{'d', buf};
}

void setFlag(Props* p, const std::string& name, bool value) {
  (*p)[name] = Prop{'b', value ? "1" : "0"};
}

bool readFile(const std::string& path, size_t max, std::string* data) {
  data->clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat st;
  // The size is checked before the buffer grows, and a file of exactly max bytes still passes.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > max) {
    ::close(fd);
    return false;
  }
  data->resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data->size()) {
    ssize_t n = ::read(fd, &(*data)[got], data->size() - got);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) {
        continue;
      }
      break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  data->resize(got);
  // A file that shrank after fstat yields fewer bytes and counts as a failure, though data then
  // holds the part that was read.
  return got == static_cast<size_t>(st.st_size);
}

ItemStore::ItemStore(std::string folder) : folder_(std::move(folder)) {}

bool ItemStore::ready() {
  bool ok = ::mkdir(folder_.c_str(), 0700) == 0 || errno == EEXIST;
  for (int k = kContacts; k <= kTasks; ++k) {
    std::string d = kindDir(static_cast<Kind>(k));
    ok = ok && (::mkdir(d.c_str(), 0700) == 0 || errno == EEXIST);
  }
  return ok;
}

std::string ItemStore::kindDir(Kind kind) const {
  return folder_ + "/" + kKindDirs[kind];
}

std::string ItemStore::itemPath(Kind kind, uint32_t id) const {
  char name[16];
  std::snprintf(name, sizeof name, "%x", id);
  return kindDir(kind) + "/" + name;
}

bool ItemStore::writeAtomically(const std::string& path, const std::string& data) {
  // The temporary file sits beside its target so that the rename stays within one file system. Its
  // dot makes parseHexName skip one left behind.
  std::string tmp = path + ".tmp";
  wce::noteFileChange();
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The contents must reach the disk before the rename, or a power loss could leave the final name
  // on an incomplete file. Until the rename succeeds, the old file is untouched.
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  wce::noteFileChange();
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  syncDir(dirOf(path));
  return true;
}

uint32_t ItemStore::peekCounter() const {
  std::string data;
  if (!readFile(folder_ + "/" + kCounterName, 64, &data)) {
    return 1;
  }
  unsigned long v = std::strtoul(data.c_str(), nullptr, 16);
  return v == 0 || v > 0xffffffffUL ? 1 : static_cast<uint32_t>(v);
}

uint32_t ItemStore::takeIdentifier() {
  uint32_t id = peekCounter();
  // Items written by a store whose counter was lost still keep their identifiers.
  std::vector<uint32_t> used;
  for (int k = kContacts; k <= kTasks; ++k) {
    std::vector<uint32_t> v = ids(static_cast<Kind>(k));
    // The listing is sorted, so its last entry is the highest. With a counter of 1 and highest
    // identifiers 5, 9 and 7, id goes to 6, then 10, and stays 10; the counter file then receives
    // b.
    if (!v.empty() && v.back() >= id) {
      id = v.back() + 1;
    }
  }
  // Zero is the failure result, and the highest 32-bit value has no successor the counter could
  // store.
  if (id == 0 || id == 0xffffffffu) {
    return 0;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x\n", id + 1);
  return writeAtomically(folder_ + "/" + kCounterName, buf) ? id : 0;
}

uint32_t ItemStore::create(Kind kind, const Props& props) {
  if (!ready()) {
    return 0;
  }
  uint32_t id = takeIdentifier();
  if (id == 0) {
    return 0;
  }
  return writeAtomically(itemPath(kind, id), encodeItem(props)) ? id : 0;
}

bool ItemStore::save(Kind kind, uint32_t id, const Props& props) {
  struct stat st;
  // The existence test keeps save from creating an item under an identifier that create did not
  // hand out.
  if (id == 0 || ::stat(itemPath(kind, id).c_str(), &st) != 0) {
    return false;
  }
  return writeAtomically(itemPath(kind, id), encodeItem(props));
}

bool ItemStore::load(Kind kind, uint32_t id, Props* props) const {
  std::string data;
  if (id == 0 || !readFile(itemPath(kind, id), kMaxItemFile, &data)) {
    return false;
  }
  return decodeItem(data.data(), data.size(), props);
}

bool ItemStore::remove(Kind kind, uint32_t id) {
  std::string path = itemPath(kind, id);
  struct stat st;
  if (id == 0 || ::stat(path.c_str(), &st) != 0) {
    return false;
  }
  wce::noteFileChange();
  if (::unlink(path.c_str()) != 0) {
    return false;
  }
  syncDir(kindDir(kind));
  return true;
}

bool ItemStore::exists(Kind kind, uint32_t id) const {
  struct stat st;
  return id != 0 && ::stat(itemPath(kind, id).c_str(), &st) == 0;
}

std::vector<uint32_t> ItemStore::ids(Kind kind) const {
  std::vector<uint32_t> out;
  DIR* d = ::opendir(kindDir(kind).c_str());
  if (d == nullptr) {
    return out;
  }
  while (struct dirent* e = ::readdir(d)) {
    uint32_t id;
    if (parseHexName(e->d_name, &id)) {
      out.push_back(id);
    }
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

uint32_t ItemStore::nextAfter(Kind kind, uint32_t previous) const {
  std::vector<uint32_t> v = ids(kind);
  if (previous == 0) {
    return v.empty() ? 0 : v.front();
  }
  auto it = std::lower_bound(v.begin(), v.end(), previous);
  // lower_bound finds the first identifier not below previous, so the equality test tells a
  // deleted item from a present one. With 3, 7 and 9 stored, 3 gives 7, while 9 (the last) and 5
  // (not there) both give 0.
  if (it == v.end() || *it != previous || ++it == v.end()) {
    return 0;
  }
  return *it;
}

}  // namespace pim
