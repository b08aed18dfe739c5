// The file-system port: VM paths (UTF-16 with '/') over the platform's file API, the storage
// quota that every write, seek, truncate and delete keeps up to date, and directory listing.
#include "zelk_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wce/files.h"
#include "wce/storage.h"
#include "wce/text.h"
#include "zelk_os_props.h"

namespace {

// Two units more than kMaxPath: one for the closing NUL and one to spare. Functions that append a
// search pattern check for the extra room themselves.
constexpr int kPathBuffer = 260;
constexpr int kMaxPath = 258;
constexpr int kDefaultMaxStorage = 16777216;

// 0 can stand for "not read" because a parsed maximum is at least 1.
int g_maxStorage = 0;      // 0 = not read yet
// 0 is a real value here, a full storage, so the unknown state needs a negative number.
int64_t g_freeQuota = -1;  // -1 = not computed yet

// Converts a VM path into a native buffer; false when it is too long.
bool nativePath(const WCHAR* chars, int count, WCHAR* buffer) {
  // The buffer has to hold kPathBuffer units; it is left untouched when the path is refused.
  return OPL_file_toNativePath(chars, count, buffer) >= 0;
}

// The current position of a handle, -1 on failure.
int64_t positionOf(FileHandle handle) {
  LONG high = 0;
  // A move by 0 from the current position changes nothing and just reports where the handle
  // stands.
  DWORD low = SetFilePointer(handle, 0, &high, FILE_CURRENT);
  // The failure value is also a valid low half of a large position, so it counts as a failure just
  // when the last error says so too.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

// The size of an open file, -1 on failure.
int64_t sizeOf(FileHandle handle) {
  DWORD high = 0;
  DWORD low = GetFileSize(handle, &high);
  // As with positions, the low half of a valid size can equal the failure value, so the last error
  // decides.
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
  return (static_cast<int64_t>(high) << 32) | low;
}

// Moves a handle to an absolute position; false on failure.
bool moveTo(FileHandle handle, int64_t position) {
  // The position is passed in two 32-bit halves: 0x100000005 becomes high 1 and low 5. With the
  // high half given, the low one is taken as unsigned although its type is signed.
  LONG high = static_cast<LONG>(position >> 32);
  DWORD low = SetFilePointer(handle, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS);
}

// A growth the storage quota cannot take: the storage counts as full; returns -1.
int quotaFull() {
  // OPL_file_lastFailure reads the last error, so setting it here makes a used-up quota look the
  // same to callers as a full disk.
  SetLastError(ERROR_DISK_FULL);
  return -1;
}

// Takes growth bytes from the free quota when it is known.
void consumeQuota(int64_t growth) {
  // An unknown quota is left alone: when it is computed later, the sum over the files already
  // includes this growth, and taking it here as well would count it twice. A growth above the rest
  // stops at 0, since a negative number would mean "unknown".
  if (growth > 0 && g_freeQuota >= 0) g_freeQuota = growth > g_freeQuota ? 0 : g_freeQuota - growth;
}

// Gives bytes back to the free quota when it is known.
void returnQuota(int64_t bytes) {
  // Negative sizes are ignored, so callers may pass on the -1 that a failed size query gives. An
  // unknown quota is skipped because its later computation sees the freed space anyway.
  if (bytes > 0 && g_freeQuota >= 0) g_freeQuota += bytes;
}

// Sums file sizes below buffer[0..length) (a directory path), into *sum.
void sumInto(WCHAR* buffer, int length, bool recursive, int64_t* sum) {
  // All levels of the recursion share one buffer. Each appends its names from its own pos on, so a
  // deeper level overwrites nothing that its caller still needs. On entry there must be room for a
  // separator, the star and the NUL after length.
  int pos = length;
  if (pos > 0 && buffer[pos - 1] != '\\') buffer[pos++] = '\\';
  buffer[pos] = '*';
  buffer[pos + 1] = 0;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(buffer, &data);
  // A folder that cannot be listed adds nothing, which is why a missing directory sums to 0.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::u16string name(data.cFileName);
    // Following these two entries would recurse into the same folder or its parent without end. In
    // a do-while loop, continue still evaluates the condition, so the search moves on.
    if (name == u"." || name == u"..") continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      *sum += (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    } else if (recursive && pos + static_cast<int>(name.size()) + 3 < kPathBuffer) {
      // The name is added without a NUL, as the next level writes its own pattern behind it.
      // Subfolders whose path would not leave room for that pattern are left out of the sum.
      std::copy(name.begin(), name.end(), buffer + pos);
      sumInto(buffer, pos + static_cast<int>(name.size()), true, sum);
    }
  } while (FindNextFileW(search, &data));
  FindClose(search);
  // Cuts off what this level appended, so the caller gets its path back.
  buffer[length] = 0;
}

// The free and total bytes of the volume that holds a native path; false on failure.
bool volumeSpace(const WCHAR* path, uint64_t* freeBytes, uint64_t* totalBytes) {
  ULARGE_INTEGER available, total, totalFree;
  // The first number, the bytes available to the caller, is the one used; it can be lower than the
  // volume's total free space.
  if (!GetDiskFreeSpaceExW(path, &available, &total, &totalFree)) return false;
  *freeBytes = available.QuadPart;
  *totalBytes = total.QuadPart;
  return true;
}

// The runtime's own folders, which no application file access reaches: the platform's system
// folder (certificate stores, wording files, the preinstall folder) and every folder a setting
// points the runtime's data to (root, suites, record stores and push list, policy and
// certificates, local and pending installs). The registry and the platform's state lie in its
// own folder, which no device path reaches at all.
const char* const kSystemFolder = "/Windows/";
const char* const kSystemFolderSettings[] = {"File.rootdir", "File.basedir", "Ams.securityroot",
                                             "Ams.local-install-dir", "Ams.pending-install-dir"};

// The resolved host paths of the runtime's own folders; a setting that is unset or cannot be
// resolved is skipped.
std::vector<std::string> protectedDirectories() {
  // The list is built anew on each call, so a changed setting takes effect at once and needs no
  // reset.
  std::vector<std::string> out;
  std::string resolved;
  if (wce::resolveDevicePath(wce::fromUtf8(kSystemFolder), &resolved)) out.push_back(resolved);
  for (const char* name : kSystemFolderSettings) {
    const char* value = OPL_os_getProperty(name);
    // An empty value counts as unset, which is also how a setting can be switched off again.
    if (value != nullptr && *value != 0 && wce::resolveDevicePath(wce::fromUtf8(value), &resolved)) {
      out.push_back(resolved);
    }
  }
  return out;
}

}  // namespace

extern "C" {

// The length is checked before the first unit is written, so the buffer cannot overflow. Null
// chars are accepted just for a count of 0, which gives an empty path.
int OPL_file_toNativePath(const WCHAR* chars, int count, WCHAR* buffer) {
  if (count < 0 || count > kMaxPath || (count > 0 && chars == nullptr)) return -1;
  // The separator is swapped one for one, so the VM path's count is also the length of the native
  // path.
  for (int i = 0; i < count; i++) buffer[i] = chars[i] == '/' ? u'\\' : chars[i];
  buffer[count] = 0;
  return count;
}

int OPL_file_maxStorageSize() {
  // The parsed value stays in use until OPL_file_resetQuota; a property changed in between is not
  // seen.
  if (g_maxStorage > 0) return g_maxStorage;
  const char* text = OPL_os_getProperty("File.maxStorageSize");
  int64_t value = 0;
  const char* p = text != nullptr ? text : "";
  while (*p >= '0' && *p <= '9' && value <= INT_MAX) value = value * 10 + (*p++ - '0');
  // The suffix counts just directly after the digits: 512K gives 512 * 1024 = 524288. The digit
  // loop ends once the value passes INT_MAX, so neither it nor this product can overflow 64 bits.
  int64_t scale = (*p == 'K' || *p == 'k') ? 1024 : (*p == 'M' || *p == 'm') ? 1048576 : 1;
  // No digits, a zero and a number too large for an int all end up at the default.
  if (value <= 0 || value > INT_MAX) {
    g_maxStorage = kDefaultMaxStorage;
  } else if (value * scale > INT_MAX) {
    g_maxStorage = static_cast<int>(value);  // the scaled value does not fit: bytes
  } else {
    g_maxStorage = static_cast<int>(value * scale);
  }
  return g_maxStorage;
}

// Computed on first use by summing the files below the base directory, then kept up to date by
// consumeQuota and returnQuota. Code that changes a file's size must therefore call this before
// the change or leave the quota unknown.
int OPL_file_freeQuota() {
  if (g_freeQuota < 0) {
    const char* base = OPL_os_getBaseDir();
    std::u16string wide = wce::fromUtf8(base != nullptr ? base : "");
    // availableSize keeps the path up to its last separator, so the base directory has to end in
    // one to be counted itself and not its parent.
    int available = OPL_file_availableSize(wide.c_str(), static_cast<int>(wide.size()));
    // A failed computation is stored as 0, a known value: growth is refused until space is given
    // back or the quota is reset.
    g_freeQuota = available < 0 ? 0 : available;
  }
  return static_cast<int>(g_freeQuota);
}

void OPL_file_resetQuota() {
  // Both numbers go together, since the free quota is derived from the maximum.
  g_maxStorage = 0;
  g_freeQuota = -1;
}

int OPL_file_open(const WCHAR* chars, int count, int flags, int, FileHandle* handle) {
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  // Bit 1 of flags asks for reading and bit 2 for writing.
  bool write = (flags & 2) != 0;
  // The quota is computed before the file can be created or grown, so later writes are taken from
  // a sum that does not include them yet.
  if (write && g_freeQuota < 0) {
    OPL_file_maxStorageSize();
    OPL_file_freeQuota();
  }
  DWORD access = ((flags & 1) ? GENERIC_READ : 0) | (write ? GENERIC_WRITE : 0);
  // Opening for writing creates a missing file and keeps the content of an existing one; opening
  // for reading needs the file to exist. Sharing lets the same file be opened again while this
  // handle is open.
  HANDLE h = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  *handle = h;
  return 0;
}

int OPL_file_read(FileHandle handle, void* buffer, int n) {
  if (n < 0) return -1;
  DWORD read = 0;
  if (!ReadFile(handle, buffer, static_cast<DWORD>(n), &read, nullptr)) return -1;
  // A successful read of no bytes is the end of the file and gets its own code, so callers can
  // tell it from a failure.
  return read == 0 ? -3 : static_cast<int>(read);
}

int OPL_file_write(FileHandle handle, const void* bytes, int n) {
  if (n < 0) return -1;
  int64_t position = positionOf(handle);
  int64_t oldSize = sizeOf(handle);
  if (position < 0 || oldSize < 0) return -1;
  // Just the part beyond the old end counts. Writing 200 bytes at position 900 of a 1000-byte file
  // gives 900 + 200 - 1000 = 100; a write that stays inside the file gives 0 or less and skips the
  // quota check.
  int64_t growth = position + n - oldSize;
  // Asking for the free quota also computes it when it is unknown, and that has to happen before
  // the write changes the file.
  if (growth > 0 && OPL_file_freeQuota() < growth) return quotaFull();
  DWORD written = 0;
  if (!WriteFile(handle, bytes, static_cast<DWORD>(n), &written, nullptr)) return -1;
  // Uses the bytes really written, so a short write is charged for no more than it added.
  consumeQuota(position + written - oldSize);
  return static_cast<int>(written);
}

int OPL_file_seek(FileHandle handle, int position) {
  if (position < 0) return -1;
  int64_t size = sizeOf(handle);
  if (size < 0) return -1;
  // Positive when the target lies beyond the end: seeking to 1400 in a 1000-byte file needs 400
  // bytes of quota.
  int64_t growth = position - size;
  if (growth > 0 && OPL_file_freeQuota() < growth) return quotaFull();
  if (!moveTo(handle, position)) return -1;
  if (growth > 0) {
    // Moving the pointer alone does not change the size; setting the end at the new position does.
    // The quota is charged after that has worked.
    if (!SetEndOfFile(handle)) return -1;
    consumeQuota(growth);
  }
  return 0;
}

int OPL_file_truncate(FileHandle handle, int length) {
  if (length < 0) return -1;
  // Remembered because the end of a file is set at the current position, so the handle has to be
  // moved for it.
  int64_t position = positionOf(handle);
  int64_t size = sizeOf(handle);
  if (position < 0 || size < 0) return -1;
  // Setting the end beyond the current end grows the file: that takes quota like a seek.
  if (length > size && OPL_file_freeQuota() < length - size) return quotaFull();
  if (!moveTo(handle, length) || !SetEndOfFile(handle)) return -1;
  // A position before the new end is restored; one at or past it stays at the new end, where the
  // handle now stands.
  if (position < length) moveTo(handle, position);
  if (length < size) {
    // From 10000 to 4000 gives back 6000. In the other branch an unchanged length makes a growth
    // of 0, which consumeQuota ignores.
    returnQuota(size - length);
  } else {
    consumeQuota(length - size);
  }
  return 0;
}

int OPL_file_flush(FileHandle handle) {
  if (FlushFileBuffers(handle)) return 0;
  // A device that has no flush is treated as success, since there is nothing the caller could do
  // about it.
  return GetLastError() == ERROR_NOT_SUPPORTED ? 0 : -1;
}

int OPL_file_close(FileHandle handle) { return CloseHandle(handle) ? 0 : -1; }

int OPL_file_lastFailure() {
  // The last error belongs to the latest platform call, so this has to be asked right after the
  // failing call, before another one replaces it.
  switch (GetLastError()) {
    case ERROR_DISK_FULL:
      return OPL_FILE_NO_SPACE;
    case ERROR_ACCESS_DENIED:
      return OPL_FILE_NOT_WRITABLE;
    default:
      return 0;
  }
}

int OPL_file_fileSize(const WCHAR* chars, int count) {
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  // An access of 0 asks for neither reading nor writing, which is enough to query the size.
  HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  int64_t size = sizeOf(h);
  CloseHandle(h);
  // A size that does not fit an int is reported as -1, the same as a missing file, and never as a
  // cut-off number.
  return size < 0 || size > INT_MAX ? -1 : static_cast<int>(size);
}

int OPL_file_getType(const WCHAR* chars, int count) {
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  // A trailing separator goes, except after a drive colon or when it is the whole path.
  if (count > 1 && path[count - 1] == '\\' && path[count - 2] != ':') path[count - 1] = 0;
  // The attributes tell files and folders apart without opening the entry; a missing one has none
  // and gives -1.
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

int OPL_file_delete(const WCHAR* chars, int count) {
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  // Read while the file still exists. For a folder it is -1, which returnQuota ignores, so
  // removing one gives nothing back.
  int size = OPL_file_fileSize(chars, count);
  // The quota is computed before the file goes, so that its size is given back exactly once.
  OPL_file_freeQuota();
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  // RemoveDirectoryW takes just an empty folder, so a folder with content fails here and keeps its
  // files.
  BOOL ok = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path) : DeleteFileW(path);
  if (!ok) return -1;
  returnQuota(size);
  return 0;
}

int OPL_file_rename(const WCHAR* oldChars, int oldCount, const WCHAR* newChars, int newCount) {
  WCHAR from[kPathBuffer], to[kPathBuffer];
  if (!nativePath(oldChars, oldCount, from) || !nativePath(newChars, newCount, to)) return -1;
  // An existing file or folder under the new name stops the rename; OPL_file_replace is the call
  // that overwrites.
  if (OPL_file_getType(newChars, newCount) != -1) return -1;
  DeleteFileW(to);
  // The file keeps its size, so the quota needs no change.
  return MoveFileW(from, to) ? 0 : -1;
}

int OPL_file_replace(const WCHAR* oldChars, int oldCount, const WCHAR* newChars, int newCount) {
  WCHAR from[kPathBuffer], to[kPathBuffer];
  if (!nativePath(oldChars, oldCount, from) || !nativePath(newChars, newCount, to)) return -1;
  // A missing source and a folder both stop here, before the target is touched.
  if (OPL_file_getType(oldChars, oldCount) != 1) return -1;
  int targetType = OPL_file_getType(newChars, newCount);
  if (targetType == 2) return -1;
  // A missing target counts as 0 bytes, so nothing is given back for it.
  int replaced = targetType == 1 ? OPL_file_fileSize(newChars, newCount) : 0;
  // Known before the target goes, so that its size is given back exactly once.
  OPL_file_freeQuota();
  // Write-through makes the call return after the move has reached the disk, so success means that
  // the new content is in place.
  BOOL moved = MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  // A directory that could not be synced after the rename still fails the call; the
  // target's old bytes are gone all the same.
  if (moved || OPL_file_getType(oldChars, oldCount) == -1) returnQuota(replaced);
  return moved ? 0 : -1;
}

int OPL_file_mkdir(const WCHAR* chars, int count) {
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  // An existing folder makes this fail, and so does a missing parent. Folders take no quota, as
  // just file sizes are summed.
  return CreateDirectoryW(path, nullptr) ? 0 : -1;
}

int OPL_file_sumDirectory(WCHAR* buffer, int length, void*, int recursive) {
  // sumInto appends a separator, a star and a NUL. A length of 256 still passes, as 259 is below
  // 260; 257 does not.
  if (length < 0 || length + 3 >= kPathBuffer) return -1;
  int64_t sum = 0;
  sumInto(buffer, length, recursive != 0, &sum);
  // A sum above the int range is reported as INT_MAX, which still reads as "very full" instead of
  // turning negative.
  return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

int OPL_file_directorySize(const WCHAR* chars, int count, int includeSubdirectories) {
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  // The converted path is a local copy of full buffer size, which the sum needs because it writes
  // into it.
  return OPL_file_sumDirectory(path, count, nullptr, includeSubdirectories);
}

int64_t OPL_file_lastModified(const WCHAR* chars, int count) {
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  while (count > 1 && path[count - 1] == '\\') path[--count] = 0;
  for (int i = 0; i < count; i++) {
    if (path[i] == '*' || path[i] == '?') return -1;  // one entry, never a pattern
  }
  WIN32_FIND_DATAW data;
  // A search reads the times of files and folders alike without opening them. It finds nothing for
  // a path that ends in a separator, which is why those were stripped above.
  HANDLE search = FindFirstFileW(path, &data);
  if (search == INVALID_HANDLE_VALUE) return -1;
  FindClose(search);
  uint64_t units = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                   data.ftLastWriteTime.dwLowDateTime;
  if (units == 0) return -1;
  // The time counts 100 ns units from 1601: dividing by 10000 gives milliseconds, and the constant
  // is the span from 1601 to 1970. 116444736000000000 units thus become 0, the start of 1970.
  return static_cast<int64_t>(units / 10000) - 11644473600000LL;
}

int OPL_file_totalSize(const WCHAR* chars, int count) {
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  int cut = 0;
  int start = (count >= 3 && path[1] == ':' && path[2] == '\\') ? 3
              : (count >= 2 && path[0] == '\\' && path[1] == '\\') ? 2
                                                                   : 0;
  for (int i = start; i < count; i++) {
    if (path[i] == '\\') {
      cut = i + 1;
      break;
    }
  }
  if (cut == 0) cut = count;
  path[cut] = 0;
  uint64_t freeBytes, totalBytes;
  if (!volumeSpace(path, &freeBytes, &totalBytes)) return -1;
  int maximum = OPL_file_maxStorageSize();
  // Larger than an int can say, and so larger than the maximum; otherwise the smaller of the two
  // is returned.
  if (totalBytes > INT_MAX) return maximum;
  return totalBytes < static_cast<uint64_t>(maximum) ? static_cast<int>(totalBytes) : maximum;
}

int OPL_file_availableSize(const WCHAR* chars, int count) {
  if (count > 257) return -1;
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  int dirLength = count;
  while (dirLength > 0 && path[dirLength - 1] != '\\') dirLength--;
  // Keeps the folder part with its separator: /Windows/appdb/x is cut to its first 15 units, so a
  // file path works as well as a folder path.
  path[dirLength] = 0;
  uint64_t freeBytes, totalBytes;
  // A bare name has no folder part, so the root's volume is asked instead.
  if (!volumeSpace(dirLength > 0 ? path : u"\\", &freeBytes, &totalBytes)) return -1;
  int used = OPL_file_sumDirectory(path, dirLength, nullptr, 1);
  if (used < 0) return -1;
  int64_t left = static_cast<int64_t>(OPL_file_maxStorageSize()) - used;
  // The answer is the smaller of what the maximum leaves and what the volume has free. Files that
  // already exceed the maximum make left negative, which is reported as 0.
  if (static_cast<uint64_t>(left < 0 ? 0 : left) > freeBytes) left = static_cast<int64_t>(freeBytes);
  return left < 0 ? 0 : static_cast<int>(left);
}

int OPL_file_updateAttributes(const WCHAR* chars, int count, DWORD mask, DWORD* attributes) {
  WCHAR path[kPathBuffer];
  if (!nativePath(chars, count, path)) return -1;
  DWORD current = GetFileAttributesW(path);
  if (current == INVALID_FILE_ATTRIBUTES) return -1;
  // Takes the bits in mask from the caller and all others from the file, so changing one attribute
  // keeps the rest. With a mask of 0 the call just reads.
  DWORD wanted = (*attributes & mask) | (current & ~mask);
  // Nothing is written when the masked bits already match.
  if ((current & mask) != (*attributes & mask)) {
    if (!SetFileAttributesW(path, wanted)) return -1;
    current = wanted;
  }
  *attributes = current;
  return 0;
}

int OPL_file_setHidden(const WCHAR* chars, int count, int hidden) {
  DWORD value = hidden ? FILE_ATTRIBUTE_HIDDEN : 0;
  return OPL_file_updateAttributes(chars, count, FILE_ATTRIBUTE_HIDDEN, &value);
}

int OPL_file_setWritable(const WCHAR* chars, int count, int writable) {
  // The platform stores the opposite, a read-only bit, so writable clears it.
  DWORD value = writable ? 0 : FILE_ATTRIBUTE_READONLY;
  return OPL_file_updateAttributes(chars, count, FILE_ATTRIBUTE_READONLY, &value);
}

// No attribute stands for reading, so the request is accepted without effect, and OPL_file_canRead
// likewise answers yes whatever the path.
int OPL_file_setReadable(const WCHAR*, int, int) { return 0; }

int OPL_file_isHidden(const WCHAR* chars, int count) {
  DWORD value = 0;
  if (OPL_file_updateAttributes(chars, count, 0, &value) != 0) return -1;
  // 0 is yes and -1 is no, so a missing file and a visible one give the same answer.
  return (value & FILE_ATTRIBUTE_HIDDEN) ? 0 : -1;
}

int OPL_file_canRead(const WCHAR*, int) { return 0; }

int OPL_file_canWrite(const WCHAR* chars, int count) {
  DWORD value = 0;
  if (OPL_file_updateAttributes(chars, count, 0, &value) != 0) return -1;
  return (value & FILE_ATTRIBUTE_READONLY) ? -1 : 0;
}

void OPL_file_listOpen(FileListState state) {
  // The first slot is 1 until a search has been started; the second holds the search handle, or -1
  // for none.
  state[0] = 1;
  state[1] = -1;
}

int OPL_file_listNext(const WCHAR* chars, int count, WCHAR* output, int capacity, int,
                      FileListState state) {
  if (capacity >= 2) output[0] = 0;
  WIN32_FIND_DATAW data;
  if (state[0] == 1) {
    WCHAR pattern[kPathBuffer];
    // The path has to leave one unit for the star that is added to it.
    if (count < 0 || count + 1 > kMaxPath || !nativePath(chars, count, pattern)) return -1;
    // The star follows the path directly, so a path without a closing slash lists the entries
    // whose names begin with its last part.
    pattern[count] = '*';
    pattern[count + 1] = 0;
    HANDLE search = FindFirstFileW(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_NO_MORE_FILES ? 0 : -1;
    // The state changes just after the search was opened, so a failed first call leaves no handle
    // to close.
    state[0] = 0;
    state[1] = reinterpret_cast<intptr_t>(search);
  } else {
    // After listClose there is no handle left, and a further call reports the end.
    if (state[1] == -1) return 0;
    if (!FindNextFileW(reinterpret_cast<HANDLE>(state[1]), &data)) {
      return GetLastError() == ERROR_NO_MORE_FILES ? 0 : -1;
    }
  }
  // Entries are returned as full VM paths: this finds the part of the caller's path up to its last
  // separator, which is put before each name.
  int prefix = count;
  while (prefix > 0 && chars[prefix - 1] != '/' && chars[prefix - 1] != '\\') prefix--;
  for (;;) {
    std::u16string name(data.cFileName);
    bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    int length = prefix + static_cast<int>(name.size()) + (directory ? 1 : 0);
    // The capacity is in bytes and includes the NUL: 18 units need (18 + 1) * 2 = 38. An entry
    // that does not fit is passed over without an error, and the search goes on with the next.
    if (name != u"." && name != u".." && (length + 1) * 2 <= capacity) {
      std::copy(chars, chars + prefix, output);
      std::copy(name.begin(), name.end(), output + prefix);
      if (directory) output[length - 1] = '/';
      output[length] = 0;
      return length;
    }
    if (!FindNextFileW(reinterpret_cast<HANDLE>(state[1]), &data)) {
      return GetLastError() == ERROR_NO_MORE_FILES ? 0 : -1;
    }
  }
}

void OPL_file_listClose(FileListState state) {
  // Setting the slot to -1 afterwards makes a second close do nothing.
  if (state[1] != -1) FindClose(reinterpret_cast<HANDLE>(state[1]));
  state[1] = -1;
}

int OPL_file_checkName(const WCHAR* chars, int count, int mode) {
  // Counts the name without its NUL; the limit is separate from kMaxPath and one unit higher.
  if (count < 1 || count > 259) return -1;
  for (int i = 0; i < count; i++) {
    WCHAR c = chars[i];
    if (c == 0 || c == '\\') return -1;
    if (c == '*' && mode != 3) return -1;
    // A colon passes as the second unit, where a drive letter has it: "C:x" is accepted, ":a" and
    // "ab:" are not.
    if (c == ':' && i != 1) return -1;
  }
  return 0;
}

// 0 means that access is refused and 3 that the path lies outside the protected folders. A missing
// base directory, an empty path and one that cannot be resolved all give 0, so doubt counts as
// refusal.
int OPL_file_checkBaseDirAccess(const WCHAR* chars, int count) {
  if (OPL_os_getProperty("File.basedir") == nullptr) return 0;
  if (count <= 0 || chars == nullptr) return 0;
  std::string resolved;
  if (!wce::resolveDevicePath(std::u16string(chars, static_cast<size_t>(count)), &resolved)) return 0;
  for (const std::string& dir : protectedDirectories()) {
    // Both sides are resolved host paths, so links, dot steps and different spellings of one
    // folder compare alike.
    if (wce::isAtOrBelow(resolved, dir, true)) return 0;
  }
  return 3;
}

int OPL_file_isProtectedAncestor(const WCHAR* chars, int count) {
  // The answers are the other way round from checkBaseDirAccess: here 1 means protected, and it is
  // also given for empty or unresolvable input.
  if (count <= 0 || chars == nullptr) return 1;
  std::string resolved;
  if (!wce::resolveDevicePath(std::u16string(chars, static_cast<size_t>(count)), &resolved)) return 1;
  for (const std::string& dir : protectedDirectories()) {
    // The arguments are swapped compared with checkBaseDirAccess: this asks whether a protected
    // folder lies at or below the given path, as deleting or renaming that path would affect the
    // folder too.
    if (wce::isAtOrBelow(dir, resolved, true)) return 1;
  }
  return 0;
}

int OPL_file_checkConfined(const WCHAR* chars, int count, const WCHAR* rootChars, int rootCount) {
  // An empty root is valid, even with a null pointer, and is passed on as an empty string; an
  // empty path is refused.
  if (count <= 0 || chars == nullptr || rootCount < 0 || (rootCount > 0 && rootChars == nullptr)) return -1;
  std::u16string root = rootCount > 0 ? std::u16string(rootChars, static_cast<size_t>(rootCount)) : u"";
  return wce::isConfined(std::u16string(chars, static_cast<size_t>(count)), root) ? 0 : -1;
}

int OPL_file_init() { return 0; }

void OPL_file_shutdown() {}

}  // extern "C"
