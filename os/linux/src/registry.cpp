// The registry of the platform layer, kept in a text file below the data root:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Key]
//   name=sz:text          (REG_SZ; '\' escapes "\\", "\n", "\r", "\t", "\=")
//   name=dword:0000002a   (REG_DWORD, hexadecimal)
//   name=hex:0102ff       (any other type as hex bytes, "hex(N):" naming the type N)
// The file is read on every call and rewritten (through a temporary file) after a change,
// so several processes and hand edits see one another's values. Bad lines are skipped.
#include "wce/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "wce/dataroot.h"
#include "wce/text.h"

// Serves Win32 registry calls from a text file that is parsed afresh whenever a call needs keys or
// values. A handle is a heap record that holds just a path, and the path is looked up in the fresh
// list each time, so a handle stays usable when the file changes under it. Callers start from
// registryRoot, open or create a key below it, read or change its values and close it. A change
// edits the loaded list and writes the whole list back. One mutex covers the set of open handles
// and the load, edit and save inside each Reg call.
struct RegistryKey {
  std::u16string path;  // full path beginning with the root's name
};

namespace {

// The data is kept as the raw bytes a caller receives: a REG_SZ parsed from an sz: line holds
// UTF-16 units and one closing NUL, a REG_DWORD four bytes in host order.
struct Value {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

// The values keep the order of their lines in the file, which is the order that the index of
// RegEnumValueW counts.
struct Key {
  std::u16string path;
  std::vector<Value> values;
};

// Held for the whole of each Reg call, so that no other thread of this process changes the file
// between a call's load() and its save(). The helpers below take no lock themselves.
std::mutex g_registryLock;
// Entry 0 only fills the place, so that the roots sit at the indexes 1 and 2; validKey() does not
// accept it.
RegistryKey g_roots[3] = {{u""}, {u"HKEY_CURRENT_USER"}, {u"HKEY_LOCAL_MACHINE"}};
// Owns the records made by RegCreateKeyExW and RegOpenKeyExW until RegCloseKey deletes them.
std::set<RegistryKey*> g_openKeys;

// The registry file's host path.
std::string registryFile() { return wce::platformStateDir() + "/registry.txt"; }

// Escapes '\', '=' and line breaks of a UTF-8 text for the file.
std::string escape(const std::string& s) {
  std::string out;
  // Going byte by byte is enough for UTF-8, since the escaped characters are ASCII and never occur
  // inside a multibyte sequence.
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '=': out += "\\="; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Undoes escape() on s[from, to).
std::string unescape(const std::string& s, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; i++) {
    // A backslash that ends the range has nothing to escape and is kept as it is; the bound also
    // keeps the next read inside the range.
    if (s[i] != '\\' || i + 1 >= to) {
      out.push_back(s[i]);
      continue;
    }
    char n = s[++i];
    // Any other escaped character stands for itself, which covers both the backslash and the
    // equals sign.
    out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n);
  }
  return out;
}

// Index of the first '=' that is not escaped, or npos.
size_t findSeparator(const std::string& line) {
  for (size_t i = 0; i < line.size(); i++) {
    if (line[i] == '\\') {
      // Steps over the escaped character as well: in a\=b=sz:x the sign at index 2 is passed and
      // index 4 is returned.
      i++;
    } else if (line[i] == '=') {
      return i;
    }
  }
  return std::string::npos;
}

// Bytes of a hexadecimal text; false when it is malformed.
bool parseHex(const std::string& text, std::vector<BYTE>* out) {
  // Each byte takes two digits, so 0102ff gives 1, 2, 255. Empty text is valid and gives no bytes.
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned v;
    if (std::sscanf(text.substr(i, 2).c_str(), "%2x", &v) != 1) return false;
    out->push_back(static_cast<BYTE>(v));
  }
  return true;
}

// Parses one value line into v; false for a malformed line.
bool parseValue(const std::string& line, Value* v) {
  size_t eq = findSeparator(line);
  if (eq == std::string::npos) return false;
  // The split is made on the escaped text and the name is unescaped afterwards; the other way
  // round, an equals sign inside the name would look like the separator.
  v->name = wce::fromUtf8(unescape(line, 0, eq));
  std::string rest = line.substr(eq + 1);
  if (rest.compare(0, 3, "sz:") == 0) {
    std::u16string text = wce::fromUtf8(unescape(rest, 3, rest.size()));
    v->type = REG_SZ;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    // The +1 takes in the NUL that c_str() guarantees, so the text "ab" becomes 6 bytes.
    v->data.assign(bytes, bytes + (text.size() + 1) * 2);
    return true;
  }
  if (rest.compare(0, 6, "dword:") == 0) {
    unsigned long value;
    char extra;
    // The %c matches only when something follows the number. The count is then 2 and the line is
    // refused, so 2a passes and 2ax does not.
    if (std::sscanf(rest.c_str() + 6, "%lx%c", &value, &extra) != 1) return false;
    DWORD d = static_cast<DWORD>(value);
    v->type = REG_DWORD;
    v->data.assign(reinterpret_cast<BYTE*>(&d), reinterpret_cast<BYTE*>(&d) + 4);
    return true;
  }
  unsigned type = REG_BINARY;
  size_t colon = rest.find(':');
  if (colon == std::string::npos) return false;
  std::string tag = rest.substr(0, colon);
  // A plain hex tag keeps REG_BINARY; otherwise the number is taken from the tag, so hex(7) gives
  // type 7. A tag of any other form makes the line malformed.
  if (tag != "hex" && std::sscanf(tag.c_str(), "hex(%u)", &type) != 1) return false;
  v->type = type;
  return parseHex(rest.substr(colon + 1), &v->data);
}

// Reads the registry file (a missing file is an empty registry).
std::vector<Key> load() {
  std::vector<Key> keys;
  std::ifstream in(registryFile());
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a file edited with CRLF line ends; it would otherwise
    // hide the closing bracket of a key line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comment lines are not kept in the list, so the next save() writes the file without them. The
    // same goes for malformed lines.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.back() == ']') {
      keys.push_back(Key{wce::fromUtf8(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    Value v;
    // A value belongs to the last key line above it; one that stands before the first key line is
    // dropped.
    if (!keys.empty() && parseValue(line, &v)) keys.back().values.push_back(v);
  }
  return keys;
}

// Writes the registry file; false when it cannot be written.
bool save(const std::vector<Key>& keys) {
  std::ostringstream out;
  for (const Key& k : keys) {
    out << '[' << wce::toUtf8(k.path.c_str(), k.path.size()) << "]\n";
    for (const Value& v : k.values) {
      out << escape(wce::toUtf8(v.name.c_str(), v.name.size())) << '=';
      // Data that does not fit its type's text form, such as a REG_SZ of 3 bytes or none, goes to
      // the hex branch below, which keeps both type and bytes.
      if (v.type == REG_SZ && v.data.size() >= 2 && v.data.size() % 2 == 0) {
        std::u16string text(reinterpret_cast<const char16_t*>(v.data.data()), v.data.size() / 2);
        // The text ends at its first NUL. Without one, find() gives npos and the minimum keeps the
        // full length.
        text.resize(std::min(text.size(), text.find(u'\0')));
        out << "sz:" << escape(wce::toUtf8(text.c_str(), text.size()));
      } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d;
        std::memcpy(&d, v.data.data(), 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08lx", static_cast<unsigned long>(d));
        out << buf;
      } else {
        out << (v.type == REG_BINARY ? std::string("hex:") : "hex(" + std::to_string(v.type) + "):");
        char buf[3];
        for (BYTE b : v.data) {
          std::snprintf(buf, sizeof buf, "%02x", b);
          out << buf;
        }
      }
      out << '\n';
    }
  }
  std::string path = registryFile();
  std::string temp = path + ".tmp";
  {
    // The block closes the stream, and so flushes it, before the rename below.
    std::ofstream file(temp, std::ios::trunc);
    file << out.str();
    if (!file.good()) return false;
  }
  // On Linux the rename replaces the old file in one step, so a reader finds either the old text
  // or the new one, not a half-written file.
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

// The key record of a path, or null.
Key* findKey(std::vector<Key>& keys, const std::u16string& path) {
  // The first match wins if the file repeats a key. The pointer leads into the vector and is lost
  // once the vector grows.
  for (Key& k : keys) {
    if (wce::compareNoCase(k.path, path) == 0) return &k;
  }
  return nullptr;
}

// The value record of a name, or null.
Value* findValue(Key* key, const std::u16string& name) {
  for (Value& v : key->values) {
    if (wce::compareNoCase(v.name, name) == 0) return &v;
  }
  return nullptr;
}

// Whether a key handle is a root or an open key.
bool validKey(HKEY key) {
  // Compares addresses only and does not read through the handle, so a closed handle can be
  // tested. Callers must do this before they use its path.
  return key == &g_roots[1] || key == &g_roots[2] || g_openKeys.count(key) != 0;
}

// The full path of subKey below parent, with empty components (doubled or trailing '\') dropped.
std::u16string childPath(HKEY parent, LPCWSTR subKey) {
  std::u16string path = parent->path;
  std::u16string part;
  for (const char16_t* p = subKey; p != nullptr; p++) {
    if (*p == u'\\' || *p == 0) {
      if (!part.empty()) path += u"\\" + part;
      part.clear();
      if (*p == 0) break;
    } else {
      part.push_back(*p);
    }
  }
  return path;
}

// Copies a value's name and data to the caller's buffers with the Win32 size rules.
LONG copyOut(const Value& v, LPWSTR name, DWORD* nameLength, DWORD* type, BYTE* data, DWORD* dataLength) {
  LONG result = ERROR_SUCCESS;
  if (name != nullptr && nameLength != nullptr) {
    // The length coming in counts the NUL and the length going out does not: "abc" needs 4 and
    // reports 3. A short name buffer returns before anything is written.
    if (v.name.size() + 1 > *nameLength) return ERROR_MORE_DATA;
    std::copy(v.name.begin(), v.name.end(), name);
    name[v.name.size()] = 0;
    *nameLength = static_cast<DWORD>(v.name.size());
  }
  if (type != nullptr) *type = v.type;
  if (dataLength != nullptr) {
    // A buffer that is too small is left untouched, but the needed size is still reported below. A
    // null data pointer asks for the size alone and succeeds.
    if (data != nullptr && v.data.size() > *dataLength) {
      result = ERROR_MORE_DATA;
    } else if (data != nullptr) {
      std::copy(v.data.begin(), v.data.end(), data);
    }
    *dataLength = static_cast<DWORD>(v.data.size());
  }
  return result;
}

}  // namespace

// Index 1 gives HKEY_CURRENT_USER, any other index HKEY_LOCAL_MACHINE.
HKEY registryRoot(int index) { return &g_roots[index == 1 ? 1 : 2]; }

// Adds one record for the full path; missing parents get no records of their own. The caller must
// release the handle with RegCloseKey.
LONG RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD, LPWSTR, DWORD, DWORD, SECURITY_ATTRIBUTES*,
                     HKEY* result, DWORD* disposition) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  if (!validKey(parent) || result == nullptr) return ERROR_INVALID_PARAMETER;
  std::u16string path = childPath(parent, subKey);
  std::vector<Key> keys = load();
  // A path equal to the parent's counts as existing even without a record, as for a root that the
  // file does not list.
  bool existed = findKey(keys, path) != nullptr || path == parent->path;
  if (!existed) {
    keys.push_back(Key{path, {}});
    // Saved before the handle is made, so a failed write leaves no open handle behind.
    if (!save(keys)) return ERROR_ACCESS_DENIED;
  }
  RegistryKey* key = new RegistryKey{path};
  g_openKeys.insert(key);
  *result = key;
  if (disposition != nullptr) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

// Unlike RegCreateKeyExW, this leaves the file alone and fails for a path without a record, unless
// it is the parent's own path.
LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD, DWORD, HKEY* result) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  if (!validKey(parent) || result == nullptr) return ERROR_INVALID_PARAMETER;
  std::u16string path = childPath(parent, subKey);
  std::vector<Key> keys = load();
  if (findKey(keys, path) == nullptr && path != parent->path) return ERROR_FILE_NOT_FOUND;
  RegistryKey* key = new RegistryKey{path};
  g_openKeys.insert(key);
  *result = key;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  // The roots are static objects and must not reach the delete below.
  if (key == &g_roots[1] || key == &g_roots[2]) return ERROR_SUCCESS;
  if (g_openKeys.erase(key) == 0) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

// Each call reloads the file, so an index is good only while the values stay the same: after value
// 0 is deleted, the former value 1 answers to index 0.
LONG RegEnumValueW(HKEY handle, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, DWORD* type,
                   BYTE* data, DWORD* dataLength) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  if (!validKey(handle)) return ERROR_INVALID_HANDLE;
  std::vector<Key> keys = load();
  Key* key = findKey(keys, handle->path);
  if (key == nullptr || index >= key->values.size()) return ERROR_NO_MORE_ITEMS;
  return copyOut(key->values[index], name, nameLength, type, data, dataLength);
}

LONG RegQueryValueExW(HKEY handle, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* dataLength) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  if (!validKey(handle)) return ERROR_INVALID_HANDLE;
  std::vector<Key> keys = load();
  Key* key = findKey(keys, handle->path);
  // A null name means the value with the empty name, as it does when setting and deleting.
  Value* v = key != nullptr ? findValue(key, name != nullptr ? name : u"") : nullptr;
  if (v == nullptr) return ERROR_FILE_NOT_FOUND;
  return copyOut(*v, nullptr, nullptr, type, data, dataLength);
}

LONG RegSetValueExW(HKEY handle, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD dataLength) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  if (!validKey(handle) || (data == nullptr && dataLength != 0)) return ERROR_INVALID_PARAMETER;
  std::vector<Key> keys = load();
  Key* key = findKey(keys, handle->path);
  // An open handle may have no record, for instance a root or a key removed from the file by hand;
  // the first value set brings it back.
  if (key == nullptr) {
    keys.push_back(Key{handle->path, {}});
    key = &keys.back();
  }
  std::u16string valueName = name != nullptr ? name : u"";
  Value* v = findValue(key, valueName);
  if (v == nullptr) {
    key->values.push_back(Value{valueName, type, {}});
    v = &key->values.back();
  }
  // An existing value takes the new type along with the new data.
  v->type = type;
  v->data.assign(data, data + dataLength);
  return save(keys) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteValueW(HKEY handle, LPCWSTR name) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  if (!validKey(handle)) return ERROR_INVALID_HANDLE;
  std::vector<Key> keys = load();
  Key* key = findKey(keys, handle->path);
  if (key == nullptr) return ERROR_FILE_NOT_FOUND;
  std::u16string valueName = name != nullptr ? name : u"";
  auto it = std::find_if(key->values.begin(), key->values.end(),
                         [&](const Value& v) { return wce::compareNoCase(v.name, valueName) == 0; });
  if (it == key->values.end()) return ERROR_FILE_NOT_FOUND;
  key->values.erase(it);
  return save(keys) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
