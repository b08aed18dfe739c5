// The storage-root table, the file-events queue and the natives of the file system registry.
// A process-lifetime mutex guards the table, the queue pointer and its reference count, so a
// notification on the UI thread never meets a lock being created or deleted by the VM thread.
#include "zelk_file_events.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "wce/storage.h"
#include "wce/text.h"
#include "zelk_os_props.h"
#include "zelk_upcall.h"

namespace {

struct FileRoot {
  char* name = nullptr;  // malloc'd UTF-8 ending with '/'; null = free slot
  char* path = nullptr;
};

struct FileRootTable {
  FileRoot slots[kFileRootSlots];
  int32_t count = 0;
};

std::mutex& tableLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

FileRootTable gTable;
UpcallQueue* gQueue = nullptr;
int32_t gQueueRefs = 0;

// A malloc'd copy of text with '/' appended when it does not end with one; null on failure.
char* copyWithSlash(const char* text) {
  size_t n = std::strlen(text);
  bool slash = n > 0 && text[n - 1] == '/';
  char* out = static_cast<char*>(std::malloc(n + (slash ? 1 : 2)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, text, n);
  if (!slash) out[n++] = '/';
  out[n] = 0;
  return out;
}

// Frees a slot's strings.
void freeSlot(FileRoot& slot) {
  std::free(slot.name);
  std::free(slot.path);
  slot = FileRoot();
}

// The add of OPL_file_addRoot; the caller holds the lock.
void addRootLocked(const char* name, const char* path) {
  if (name == nullptr || path == nullptr) return;
  char* newPath = copyWithSlash(path);
  if (newPath == nullptr) return;
  char* newName = copyWithSlash(name);
  if (newName == nullptr) {
    std::free(newPath);
    return;
  }
  for (FileRoot& slot : gTable.slots) {
    if (slot.name != nullptr && std::strcmp(slot.name, newName) == 0) {
      std::free(slot.path);
      slot.path = newPath;
      std::free(newName);
      return;
    }
  }
  for (FileRoot& slot : gTable.slots) {
    if (slot.name == nullptr) {
      slot.name = newName;
      slot.path = newPath;
      gTable.count++;
      return;
    }
  }
  std::free(newName);  // every slot is used: the root is ignored
  std::free(newPath);
}

// The remove of OPL_file_removeRoot; the caller holds the lock.
void removeRootLocked(const char* path) {
  if (path == nullptr) return;
  for (FileRoot& slot : gTable.slots) {
    if (slot.path != nullptr && std::strcmp(slot.path, path) == 0) {
      freeSlot(slot);
      gTable.count--;
      return;
    }
  }
}

// Whether a root of this name could be added (a free slot, or the name is there); the caller
// holds the lock.
bool canAddLocked(const char* name) {
  if (gTable.count < kFileRootSlots) return true;
  for (const FileRoot& slot : gTable.slots) {
    if (slot.name != nullptr && std::strcmp(slot.name, name) == 0) return true;
  }
  return false;
}

// Whether a slot has this path; the caller holds the lock.
bool hasPathLocked(const char* path) {
  for (const FileRoot& slot : gTable.slots) {
    if (slot.path != nullptr && std::strcmp(slot.path, path) == 0) return true;
  }
  return false;
}

// The enumeration of OPL_file_enumerateRoots; the caller holds the lock.
void enumerateRootsLocked() {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFlashCard(&data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (data.cFileName[0] == 0) continue;
      std::string name = wce::toUtf8(data.cFileName) + "/";
      addRootLocked(name.c_str(), name.c_str());
    } while (FindNextFlashCard(search, &data));
    FindClose(search);
  }
  const char* local = OPL_os_getProperty("File.localroots");
  if (local != nullptr) addRootLocked("/", local);
}

// Empties the table; the caller holds the lock.
void clearRootsLocked() {
  for (FileRoot& slot : gTable.slots) freeSlot(slot);
  gTable.count = 0;
}

// Queue creation with the count; the caller holds the lock.
bool openQueueLocked() {
  if (gQueue == nullptr) {
    gQueue = Zelk_createUpcallQueue(kFileEventsQueueWords, 0);
    if (gQueue == nullptr) return false;
    gQueueRefs = 0;
  }
  gQueueRefs++;
  return true;
}

// Release of one reference; the caller holds the lock.
void closeQueueLocked() {
  if (gQueue == nullptr) return;
  if (--gQueueRefs <= 0) {
    Zelk_destroyUpcallQueue(gQueue);
    gQueue = nullptr;
    gQueueRefs = 0;
  }
}

// A Java Object[] of Strings made from UTF-8 texts; null when an object cannot be made.
JRef newStringArray(const std::vector<const char*>& texts) {
  const ZelkVmPort& port = zelkVmPort();
  if (!port.newObjectArrayOrNull || !port.newStringFromUnicodeOrNull || !port.setObjectArrayElement ||
      !port.pushReference || !port.popReferences) {
    return nullptr;
  }
  JRef array = port.newObjectArrayOrNull(static_cast<int32_t>(texts.size()));
  if (array == nullptr) return nullptr;
  port.pushReference(&array);
  for (size_t i = 0; i < texts.size(); i++) {
    std::u16string wide = wce::fromUtf8(texts[i]);
    JRef s = port.newStringFromUnicodeOrNull(reinterpret_cast<const uint16_t*>(wide.data()),
                                             static_cast<int32_t>(wide.size()));
    if (s == nullptr) {
      port.popReferences(1);
      return nullptr;
    }
    port.setObjectArrayElement(array, static_cast<int32_t>(i), s);
  }
  port.popReferences(1);
  return array;
}

}  // namespace

extern "C" {

void OPL_file_enumerateRoots() {
  std::lock_guard<std::mutex> guard(tableLock());
  enumerateRootsLocked();
}

void OPL_file_addRoot(const char* name, const char* path) {
  std::lock_guard<std::mutex> guard(tableLock());
  addRootLocked(name, path);
}

void OPL_file_removeRoot(const char* path) {
  std::lock_guard<std::mutex> guard(tableLock());
  removeRootLocked(path);
}

char* OPL_file_wideToUtf8(LPCWSTR text) {
  if (text == nullptr) return nullptr;
  std::string utf8 = wce::toUtf8(text);
  char* out = static_cast<char*>(std::malloc(utf8.size() + 1));
  if (out == nullptr) return nullptr;
  std::memcpy(out, utf8.c_str(), utf8.size() + 1);
  return out;
}

void OPL_file_rootChanged(int32_t change, LPCWSTR drivePath) {
  if (drivePath == nullptr || drivePath[0] == 0 || (change != 0 && change != 1)) return;
  std::u16string item(drivePath);
  if (item.size() >= MAX_PATH) return;
  std::u16string root = item.substr(1) + u"/";
  char* utf8 = OPL_file_wideToUtf8(root.c_str());
  if (utf8 == nullptr) return;
  std::lock_guard<std::mutex> guard(tableLock());
  // Java hears only of changes the table makes: an eleventh card, or the removal of a card
  // the table never took, is ignored on both sides, so the lists never disagree.
  if (gQueue != nullptr && (change == 0 ? canAddLocked(utf8) : hasPathLocked(utf8))) {
    const uint16_t* units = reinterpret_cast<const uint16_t*>(root.data());
    int32_t length = static_cast<int32_t>(root.size());
    Zelk_postUpcall(gQueue, -1, kUpcallKindFileRoots, change, "ss", units, length, units, length);
    if (change == 0) {
      addRootLocked(utf8, utf8);
    } else {
      removeRootLocked(utf8);
    }
  }
  std::free(utf8);
}

int32_t Zelk_fileEvents_openQueue() {
  std::lock_guard<std::mutex> guard(tableLock());
  return openQueueLocked() ? 1 : 0;
}

void Zelk_fileEvents_closeQueue() {
  std::lock_guard<std::mutex> guard(tableLock());
  closeQueueLocked();
}

int32_t Zelk_fileEvents_setRoots(JRef result, const char* const* names, const char* const* paths, int32_t count) {
  const ZelkVmPort& port = zelkVmPort();
  if (result == nullptr || names == nullptr || paths == nullptr || !port.pushReference) return -1;
  std::vector<const char*> nameList;
  std::vector<const char*> pathList;
  for (int32_t i = 0; count < 0 || i < count; i++) {
    if (count < 0 && (names[i] == nullptr || paths[i] == nullptr)) break;
    if (i >= kFileRootSlots * 4) break;  // a missing terminator never runs away
    nameList.push_back(names[i] != nullptr ? names[i] : "");
    pathList.push_back(paths[i] != nullptr ? paths[i] : "");
  }
  port.pushReference(&result);
  JRef nameArray = newStringArray(nameList);
  if (nameArray == nullptr) {
    port.popReferences(1);
    return -1;
  }
  port.pushReference(&nameArray);
  JRef pathArray = newStringArray(pathList);
  if (pathArray == nullptr) {
    port.popReferences(2);
    return -1;
  }
  port.setObjectArrayElement(result, 0, nameArray);
  port.setObjectArrayElement(result, 1, pathArray);
  port.popReferences(2);
  return 0;
}

int32_t FileSystemRegistryImpl_startRootEvents(JRef result) {
  std::lock_guard<std::mutex> guard(tableLock());
  if (gQueue == nullptr) {
    clearRootsLocked();
    enumerateRootsLocked();
  }
  if (!openQueueLocked()) return -1;
  if (gTable.count == 0) return 0;
  std::vector<const char*> names;
  std::vector<const char*> paths;
  for (const FileRoot& slot : gTable.slots) {
    if (slot.name == nullptr) continue;
    names.push_back(slot.name);
    paths.push_back(slot.path);
  }
  if (Zelk_fileEvents_setRoots(result, names.data(), paths.data(), static_cast<int32_t>(names.size())) != 0) {
    closeQueueLocked();  // a failed start keeps no reference
    return -1;
  }
  return 0;
}

int32_t FileSystemRegistryImpl_stopRootEvents() {
  std::lock_guard<std::mutex> guard(tableLock());
  closeQueueLocked();
  if (gQueue == nullptr) clearRootsLocked();
  return 0;
}

}  // extern "C"

int32_t zelkFileRootCount() {
  std::lock_guard<std::mutex> guard(tableLock());
  return gTable.count;
}

bool zelkFileRootAt(int32_t index, std::string* name, std::string* path) {
  std::lock_guard<std::mutex> guard(tableLock());
  int32_t seen = 0;
  for (const FileRoot& slot : gTable.slots) {
    if (slot.name == nullptr) continue;
    if (seen++ == index) {
      *name = slot.name;
      *path = slot.path;
      return true;
    }
  }
  return false;
}

bool zelkFileEventsQueueOpen() {
  std::lock_guard<std::mutex> guard(tableLock());
  return gQueue != nullptr;
}
