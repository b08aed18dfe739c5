// MethodInfo records and the code-address lookup.
#include "methodinfo.h"

#include <cstring>
#include <vector>

#include "classimage.h"

namespace zelk {

namespace {

Addr g_classTable = 0;
Addr g_codePieces = 0;  // [count][start, end, class, method index] of image methods' later pieces
const NameTable* g_methodNames = nullptr;
std::vector<Addr> g_deviceClasses;
std::vector<Addr> g_codeRanges;  // (start, end) pairs
uint32_t g_methodInfoTable[3];   // dispatch table of MethodInfo records
// The record every lookup fills: its callers read it at once, so nothing is allocated for a
// stack-trace line or a caller's class, and nothing is left to free.
MethodInfo g_lookup;

/// True when one of the code-range pairs from index first (up to a 0 start) holds address.
bool inRanges(uint32_t first, Addr address) {
  for (size_t i = 2 * static_cast<size_t>(first); i + 1 < g_codeRanges.size() && g_codeRanges[i] != 0;
       i += 2) {
    if (g_codeRanges[i] <= address && address < g_codeRanges[i + 1]) return true;
  }
  return false;
}

/// True when the method's code contains address.
bool contains(const MemberEntry& m, Addr address) {
  if (m.flags & kRangedCode) return inRanges(m.value, address);
  uint32_t size = m.extra >> 16;
  return m.value != 0 && m.value <= address && address < m.value + size;
}

/// The lookup record filled for member m of cls.
MethodInfo* makeInfo(Addr cls, const MemberEntry& m) {
  MethodInfo* info = &g_lookup;
  *info = MethodInfo{};
  info->header.dispatch = addrOf(g_methodInfoTable);
  info->header.status = status::kImageObject;
  info->declaringClass = cls;
  info->flags = m.flags;
  info->nameKey = static_cast<uint16_t>(m.keys & 0xffff);
  info->signatureKey = static_cast<uint16_t>(m.keys >> 16);
  info->code = m.value;
  info->slot = static_cast<uint16_t>(m.extra & 0xffff);
  info->codeSize = static_cast<uint16_t>(m.extra >> 16);
  return info;
}

/// Searches the methods of one class for address.
MethodInfo* searchClass(Addr cls, Addr address) {
  auto* c = ptr<ClassDescriptor>(cls);
  const MemberEntry* members = c->members();
  for (uint32_t i = 0; i < c->methodCount(); ++i) {
    if (contains(members[i], address)) return makeInfo(cls, members[i]);
  }
  return nullptr;
}

/// Searches the linked method records (com.zelk.vm.MethodInfo) of a class defined on the device.
MethodInfo* searchDeviceClass(Addr cls, Addr address) {
  uint32_t guard = 0;
  for (Addr m = loadWord(cls + layout::CLASS_LOADED_METHODS); m != 0 && guard < 0x10000;
       m = loadWord(m + layout::METHOD_INFO_NEXT), ++guard) {
    Addr code = loadWord(m + layout::METHOD_INFO_CODE);
    uint32_t size = loadWord(m + layout::METHOD_INFO_CODE_SIZE);
    uint32_t flags = loadWord(m + layout::METHOD_INFO_FLAGS);
    // Methods still waiting for code hold an odd chain word; failed ones a runtime stub.
    if (code == 0 || (code & 1) != 0) continue;
    if (flags & kRangedCode) {
      // A method continued in other code blocks: its size word is the index of its pieces.
      if (!inRanges(size & 0xffff, address)) continue;
      size = 0;
    } else if (size == 0 || size > 0xffff || address < code || address >= code + size) {
      continue;
    }
    MemberEntry e{};
    e.flags = flags;
    e.keys = (loadWord(m + layout::METHOD_INFO_SIGNATURE_KEY) << 16) |
             (loadWord(m + layout::METHOD_INFO_NAME_KEY) & 0xffff);
    e.value = code;
    e.extra = (size << 16) | (loadWord(m + layout::METHOD_INFO_SLOT) & 0xffff);
    return makeInfo(cls, e);
  }
  return nullptr;
}

/// The image method one of whose later code pieces holds address, or null.
MethodInfo* searchCodePieces(Addr address) {
  if (g_codePieces == 0) return nullptr;
  uint32_t n = loadWord(g_codePieces);
  for (uint32_t i = 0; i < n; ++i) {
    Addr e = g_codePieces + 4 + 16 * i;
    if (address < loadWord(e) || address >= loadWord(e + 4)) continue;
    Addr cls = loadWord(e + 8);
    uint32_t index = loadWord(e + 12);
    auto* c = ptr<ClassDescriptor>(cls);
    if (index >= c->methodCount()) return nullptr;
    return makeInfo(cls, c->members()[index]);
  }
  return nullptr;
}

}  // namespace

void setMethodSources(Addr classTable, const NameTable* methodNames, Addr codePieces) {
  g_classTable = classTable;
  g_codePieces = codePieces;
  g_methodNames = methodNames;
}

void registerDeviceClass(Addr cls) { g_deviceClasses.push_back(cls); }
void clearDeviceClasses() { g_deviceClasses.clear(); }

// A method's pieces come only through the Java side's CodeRanges.register, which holds them to
// the rule for a method's pieces first (nonempty, never overlapping, so a lookup by address finds
// one method); a (0, 0) pair then ends the method's list.
int32_t registerCodeRange(Addr start, Addr end) {
  // Methods keep the index of their first pair in 16 bits.
  if (g_codeRanges.size() / 2 > 0xffff) return -1;
  g_codeRanges.push_back(start);
  g_codeRanges.push_back(end);
  return static_cast<int32_t>(g_codeRanges.size() / 2 - 1);
}

void clearCodeRanges() { g_codeRanges.clear(); }

void clearMethodSources() {
  setMethodSources(0, nullptr);
  clearDeviceClasses();
  clearCodeRanges();
}

MethodInfo* findMethod(Addr cls, uint16_t nameKey, uint16_t signatureKey) {
  auto* c = ptr<ClassDescriptor>(cls);
  uint32_t keys = (static_cast<uint32_t>(signatureKey) << 16) | nameKey;
  const MemberEntry* members = c->members();
  for (uint32_t i = 0; i < c->methodCount(); ++i) {
    if (members[i].keys == keys) return makeInfo(cls, members[i]);
  }
  return nullptr;
}

MethodInfo* findMethodBySlot(Addr cls, uint32_t slot) {
  for (Addr k = cls; k != 0; k = ptr<ClassDescriptor>(k)->superclass) {
    auto* c = ptr<ClassDescriptor>(k);
    const MemberEntry* members = c->members();
    for (uint32_t i = 0; i < c->methodCount(); ++i) {
      const MemberEntry& m = members[i];
      bool isVirtual = !(m.flags & member::kStatic) && (m.extra & 0xffff) != member::kNoSlot;
      if (isVirtual && (m.extra & 0xffff) == slot) return makeInfo(k, m);
    }
  }
  return nullptr;
}

MethodInfo* methodForPc(Addr address) {
  if (g_classTable != 0) {
    auto* table = ptr<ArrayHeader>(g_classTable);
    for (int32_t i = 0; i < table->length; ++i) {
      Addr cls = loadWord(g_classTable + layout::ARRAY_DATA + 4 * i);
      if (cls == 0) continue;
      if (MethodInfo* m = searchClass(cls, address)) return m;
    }
  }
  if (MethodInfo* m = searchCodePieces(address)) return m;
  for (Addr cls : g_deviceClasses) {
    if (MethodInfo* m = searchDeviceClass(cls, address)) return m;
  }
  return nullptr;
}

bool isVisible(const MethodInfo* m) {
  uint32_t classFlags = ptr<ClassDescriptor>(m->declaringClass)->flags;
  return (classFlags & classflag::kLoadedOnDevice) || (m->flags & member::kListedApi);
}

bool textForPc(Addr address, char* out, uint32_t capacity) {
  MethodInfo* m = methodForPc(address);
  if (!m || capacity == 0) return false;
  uint32_t n = 0;
  Addr name = ptr<ClassDescriptor>(m->declaringClass)->name;
  if (name != 0) {
    StringChars chars = stringChars(name);
    for (int32_t i = 0; i < chars.length && n + 1 < capacity; ++i) {
      uint16_t c = chars.chars[i];
      out[n++] = c < 256 ? static_cast<char>(c) : '?';
    }
  }
  if (n + 1 < capacity) out[n++] = '.';
  if (g_methodNames) {
    uint8_t method[256];
    int32_t length = g_methodNames->getBytes(m->nameKey, method, sizeof method);
    for (int32_t i = 0; i < length && n + 1 < capacity; ++i) out[n++] = static_cast<char>(method[i]);
  }
  out[n] = 0;
  return true;
}

}  // namespace zelk
