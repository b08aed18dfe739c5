// The file API of the platform layer: Win32-shaped file handles and directory searches over
// the host files below the data root, with share modes, the read-only and hidden attributes
// and Windows error codes.
#include "wce/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "kobject.h"
#include "wce/dataroot.h"
#include "wce/storage.h"
#include "wce/text.h"

namespace wce {
namespace {

const char kHiddenAttribute[] = "user.zelk.hidden";

std::mutex g_openLock;
struct KFile;
std::vector<KFile*> g_open;  // every open file, for share-mode checks

struct KFile : KObject {
  KFile() : KObject(KType::File) {}
  ~KFile() override {
    {
      std::lock_guard<std::mutex> guard(g_openLock);
      auto it = std::find(g_open.begin(), g_open.end(), this);
      if (it != g_open.end()) g_open.erase(it);
    }
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  DWORD access = 0;
  DWORD share = 0;
  dev_t dev = 0;
  ino_t ino = 0;
};

struct KSearch : KObject {
  KSearch() : KObject(KType::Search) {}
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

// A Windows error code for an errno value.
DWORD errorOf(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    default: return ERROR_INVALID_PARAMETER;
  }
}

// Sets the last error from errno and returns FALSE.
BOOL failErrno() {
  SetLastError(errorOf(errno));
  return FALSE;
}

// ERROR_PATH_NOT_FOUND when the parent folder of a host path is missing, else ERROR_FILE_NOT_FOUND.
DWORD missingError(const std::string& hostPath) {
  struct stat st;
  std::string parent = hostPath.substr(0, hostPath.find_last_of('/'));
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                 : ERROR_PATH_NOT_FOUND;
}

// The folder that holds a host path.
std::string parentOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  return slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

// Writes a host file's or folder's data to disk (fsync); false with errno on failure.
bool syncPath(const std::string& hostPath, int openFlags) {
  int fd = open(hostPath.c_str(), openFlags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL;  // EINVAL: the file system cannot sync
  int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

// Whether two opens of one file can coexist under their access and share modes.
bool compatible(DWORD access1, DWORD share1, DWORD access2, DWORD share2) {
  if ((access1 & GENERIC_READ) && !(share2 & FILE_SHARE_READ)) return false;
  if ((access1 & GENERIC_WRITE) && !(share2 & FILE_SHARE_WRITE)) return false;
  if ((access2 & GENERIC_READ) && !(share1 & FILE_SHARE_READ)) return false;
  if ((access2 & GENERIC_WRITE) && !(share1 & FILE_SHARE_WRITE)) return false;
  return true;
}

// Whether any open handle in this process refers to the file (dev, ino).
bool isOpen(dev_t dev, ino_t ino) {
  std::lock_guard<std::mutex> guard(g_openLock);
  for (KFile* f : g_open) {
    if (f->dev == dev && f->ino == ino) return true;
  }
  return false;
}

// A file time from a host time stamp.
FILETIME fileTimeOf(const timespec& ts) {
  uint64_t units = static_cast<uint64_t>(ts.tv_sec) * 10000000u + static_cast<uint64_t>(ts.tv_nsec) / 100u +
                   116444736000000000ull;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(units);
  ft.dwHighDateTime = static_cast<DWORD>(units >> 32);
  return ft;
}

// Whether the hidden attribute is recorded for a host path.
bool isHiddenHost(const std::string& hostPath) {
  char value = 0;
  return getxattr(hostPath.c_str(), kHiddenAttribute, &value, 1) == 1 && value == '1';
}

// The Win32 attributes of a host file from its status.
DWORD attributesOf(const std::string& hostPath, const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if ((st.st_mode & S_IWUSR) == 0) a |= FILE_ATTRIBUTE_READONLY;
  if (isHiddenHost(hostPath)) a |= FILE_ATTRIBUTE_HIDDEN;
  return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

// The open file behind a handle, or null (ERROR_INVALID_HANDLE).
KFile* fileOf(HANDLE handle) { return static_cast<KFile*>(handleObject(handle, KType::File)); }

// Case-insensitive wild-card match of '*' and '?' against a name (ASCII case folding).
bool matches(const char16_t* pattern, const char16_t* name) {
  auto fold = [](char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c; };
  const char16_t* starP = nullptr;
  const char16_t* starN = nullptr;
  while (*name != 0) {
    if (*pattern == '*') {
      starP = ++pattern;
      starN = name;
    } else if (*pattern == '?' || (*pattern != 0 && fold(*pattern) == fold(*name))) {
      pattern++;
      name++;
    } else if (starP != nullptr) {
      pattern = starP;
      name = ++starN;
    } else {
      return false;
    }
  }
  while (*pattern == '*') pattern++;
  return *pattern == 0;
}

}  // namespace
}  // namespace wce

using namespace wce;

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES*,
                   DWORD disposition, DWORD, HANDLE) {
  std::string host;
  if (!mapDevicePath(path, &host)) return INVALID_HANDLE_VALUE;
  struct stat st;
  bool exists = stat(host.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  bool write = (access & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC;
  switch (disposition) {
    case CREATE_NEW:
      if (exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      if (!exists) {
        SetLastError(missingError(host));
        return INVALID_HANDLE_VALUE;
      }
      if (disposition == TRUNCATE_EXISTING && !write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (exists && write && (st.st_mode & S_IWUSR) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);  // read-only attribute, also for a privileged host user
    return INVALID_HANDLE_VALUE;
  }
  if (write) {
    flags |= (access & GENERIC_READ) ? O_RDWR : O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  int fd = open(host.c_str(), flags, 0644);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? missingError(host) : errorOf(errno));
    return INVALID_HANDLE_VALUE;
  }
  fstat(fd, &st);
  KFile* file = new KFile();
  file->fd = fd;
  file->access = access & (GENERIC_READ | GENERIC_WRITE);
  file->share = shareMode;
  file->dev = st.st_dev;
  file->ino = st.st_ino;
  bool conflict = false;
  {
    std::lock_guard<std::mutex> guard(g_openLock);
    for (KFile* other : g_open) {
      if (other->dev == file->dev && other->ino == file->ino &&
          !compatible(other->access, other->share, file->access, file->share)) {
        conflict = true;
      }
    }
    if (!conflict) g_open.push_back(file);
  }
  if (conflict) {
    delete file;
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  if (truncate && exists) noteFileChange();
  if (truncate && ftruncate(fd, 0) != 0) {
    DWORD error = errorOf(errno);
    delete file;
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  bool existed = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  HANDLE handle = handleOf(file);
  file->refs--;  // handleOf added the handle's reference to the creation reference
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}


BOOL ReadFile(HANDLE handle, void* buffer, DWORD n, DWORD* read, void*) {
  KFile* file = fileOf(handle);
  if (read != nullptr) *read = 0;
  if (file == nullptr) return FALSE;
  if (!(file->access & GENERIC_READ)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD done = 0;
  while (done < n) {
    ssize_t r = ::read(file->fd, static_cast<char*>(buffer) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return failErrno();
    if (r == 0) break;
    done += static_cast<DWORD>(r);
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD n, DWORD* written, void*) {
  KFile* file = fileOf(handle);
  if (written != nullptr) *written = 0;
  if (file == nullptr) return FALSE;
  if (!(file->access & GENERIC_WRITE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (n > 0) noteFileChange();
  DWORD done = 0;
  while (done < n) {
    ssize_t w = ::write(file->fd, static_cast<const char*>(buffer) + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      if (written != nullptr) *written = done;
      return failErrno();
    }
    done += static_cast<DWORD>(w);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* high, DWORD method) {
  KFile* file = fileOf(handle);
  if (file == nullptr) return INVALID_SET_FILE_POINTER;
  int64_t move = high != nullptr
                     ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                            static_cast<uint32_t>(distance))
                     : distance;
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    base = lseek(file->fd, 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st;
    fstat(file->fd, &st);
    base = st.st_size;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t target = base + move;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  if (high == nullptr && target > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(file->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    failErrno();
    return INVALID_SET_FILE_POINTER;
  }
  if (high != nullptr) *high = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target);
}

BOOL SetEndOfFile(HANDLE handle) {
  KFile* file = fileOf(handle);
  if (file == nullptr) return FALSE;
  if (!(file->access & GENERIC_WRITE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t position = lseek(file->fd, 0, SEEK_CUR);
  noteFileChange();
  return ftruncate(file->fd, position) == 0 ? TRUE : failErrno();
}

BOOL FlushFileBuffers(HANDLE handle) {
  KFile* file = fileOf(handle);
  if (file == nullptr) return FALSE;
  return fsync(file->fd) == 0 || errno == EINVAL ? TRUE : failErrno();
}

DWORD GetFileSize(HANDLE handle, DWORD* high) {
  KFile* file = fileOf(handle);
  if (file == nullptr) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(file->fd, &st) != 0) {
    failErrno();
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (high != nullptr) *high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE handle, FILETIME* created, FILETIME* accessed, FILETIME* written) {
  KFile* file = fileOf(handle);
  if (file == nullptr) return FALSE;
  struct stat st;
  if (fstat(file->fd, &st) != 0) return failErrno();
  if (created != nullptr) *created = fileTimeOf(st.st_mtim);
  if (accessed != nullptr) *accessed = fileTimeOf(st.st_atim);
  if (written != nullptr) *written = fileTimeOf(st.st_mtim);
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
  std::string host;
  if (!mapDevicePath(path, &host)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? missingError(host) : errorOf(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributesOf(host, st);
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  std::string host;
  if (!mapDevicePath(path, &host)) return FALSE;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return failErrno();
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  if (chmod(host.c_str(), mode) != 0) return failErrno();
  if (attributes & FILE_ATTRIBUTE_HIDDEN) {
    if (setxattr(host.c_str(), kHiddenAttribute, "1", 1, 0) != 0) return failErrno();
  } else if (removexattr(host.c_str(), kHiddenAttribute) != 0 && errno != ENODATA) {
    return failErrno();
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string host;
  if (!mapDevicePath(path, &host)) return FALSE;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? missingError(host) : errorOf(errno));
    return FALSE;
  }
  if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (isOpen(st.st_dev, st.st_ino)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  noteFileChange();
  return unlink(host.c_str()) == 0 ? TRUE : failErrno();
}

BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES*) {
  std::string host;
  if (!mapDevicePath(path, &host)) return FALSE;
  if (mkdir(host.c_str(), 0755) == 0) return TRUE;
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorOf(errno));
  return FALSE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string host;
  if (!mapDevicePath(path, &host)) return FALSE;
  if (host == dataRoot()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  noteFileChange();
  return rmdir(host.c_str()) == 0 ? TRUE : failErrno();
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
  std::string hostFrom, hostTo;
  if (!mapDevicePath(from, &hostFrom) || !mapDevicePath(to, &hostTo)) return FALSE;
  if (hostFrom == dataRoot() || hostTo == dataRoot()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  struct stat st;
  if (lstat(hostFrom.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? missingError(hostFrom) : errorOf(errno));
    return FALSE;
  }
  if (lstat(hostTo.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  noteFileChange();
  if (rename(hostFrom.c_str(), hostTo.c_str()) == 0) return TRUE;
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorOf(errno));
  return FALSE;
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if ((flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string hostFrom, hostTo;
  if (!mapDevicePath(from, &hostFrom) || !mapDevicePath(to, &hostTo)) return FALSE;
  struct stat source, target;
  if (lstat(hostFrom.c_str(), &source) != 0) {
    SetLastError(errno == ENOENT ? missingError(hostFrom) : errorOf(errno));
    return FALSE;
  }
  if (!S_ISREG(source.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  bool targetExists = lstat(hostTo.c_str(), &target) == 0;
  if (targetExists) {
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!S_ISREG(target.st_mode) || (target.st_mode & S_IWUSR) == 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (isOpen(target.st_dev, target.st_ino)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  if (isOpen(source.st_dev, source.st_ino)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
  if (writeThrough && !syncPath(hostFrom, O_RDONLY)) return failErrno();
  noteFileChange();
  if (rename(hostFrom.c_str(), hostTo.c_str()) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorOf(errno));
    return FALSE;
  }
  if (writeThrough) {
    // The rename is durable once the directory that gained the name is on disk; a source
    // in another directory lost its name there too.
    std::string toDir = parentOf(hostTo);
    std::string fromDir = parentOf(hostFrom);
    if (!syncPath(toDir, O_RDONLY | O_DIRECTORY)) return failErrno();
    if (fromDir != toDir && !syncPath(fromDir, O_RDONLY | O_DIRECTORY)) return failErrno();
  }
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  std::u16string full = pattern != nullptr ? std::u16string(pattern) : std::u16string();
  size_t sep = full.find_last_of(u"\\/");
  std::u16string dir = sep == std::u16string::npos ? u"\\" : full.substr(0, sep + 1);
  std::u16string namePattern = sep == std::u16string::npos ? full : full.substr(sep + 1);
  std::string host;
  if (!mapDevicePath(dir.c_str(), &host)) return INVALID_HANDLE_VALUE;
  DIR* d = opendir(host.c_str());
  if (d == nullptr) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorOf(errno));
    return INVALID_HANDLE_VALUE;
  }
  bool atRoot = host == dataRoot();
  KSearch* search = new KSearch();
  while (dirent* e = readdir(d)) {
    if (atRoot && std::strcmp(e->d_name, kStateDirName) == 0) continue;
    std::u16string name = fromUtf8(e->d_name);
    if (name.size() >= MAX_PATH || !matches(namePattern.c_str(), name.c_str())) continue;
    std::string entryHost = host + "/" + e->d_name;
    struct stat st;
    if (stat(entryHost.c_str(), &st) != 0) continue;
    WIN32_FIND_DATAW fd;
    std::memset(&fd, 0, sizeof fd);
    fd.dwFileAttributes = attributesOf(entryHost, st);
    fd.ftCreationTime = fileTimeOf(st.st_mtim);
    fd.ftLastAccessTime = fileTimeOf(st.st_atim);
    fd.ftLastWriteTime = fileTimeOf(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    fd.nFileSizeLow = static_cast<DWORD>(size);
    std::copy(name.begin(), name.end(), fd.cFileName);
    search->entries.push_back(fd);
  }
  closedir(d);
  std::sort(search->entries.begin(), search->entries.end(),
            [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
              return std::u16string(a.cFileName) < std::u16string(b.cFileName);
            });
  if (search->entries.empty()) {
    delete search;
    SetLastError(ERROR_NO_MORE_FILES);
    return INVALID_HANDLE_VALUE;
  }
  *data = search->entries[0];
  search->next = 1;
  HANDLE handle = handleOf(search);
  search->refs--;
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
  KSearch* search = static_cast<KSearch*>(handleObject(handle, KType::Search));
  if (search == nullptr) return FALSE;
  if (search->next >= search->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = search->entries[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (handleObject(handle, KType::Search) == nullptr) return FALSE;
  return CloseHandle(handle);
}

BOOL GetDiskFreeSpaceExW(LPCWSTR dir, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree) {
  std::string host;
  if (!mapDevicePath(dir != nullptr ? dir : u"\\", &host)) return FALSE;
  struct stat st;
  while (stat(host.c_str(), &st) != 0 && host != dataRoot()) {
    host = host.substr(0, host.find_last_of('/'));  // the volume of the nearest existing folder
  }
  struct statvfs vfs;
  if (statvfs(host.c_str(), &vfs) != 0) return failErrno();
  if (freeToCaller != nullptr) freeToCaller->QuadPart = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  if (total != nullptr) total->QuadPart = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  if (totalFree != nullptr) totalFree->QuadPart = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
  return TRUE;
}

// ---- storage cards: the walk over the inserted cards (wce/storage.h) ----

HANDLE FindFirstFlashCard(WIN32_FIND_DATAW* data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  wce::KSearch* search = new wce::KSearch();
  for (const std::u16string& name : wce::storageCards()) {
    std::string host = wce::dataRoot() + "/" + wce::toUtf8(name.c_str());
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    WIN32_FIND_DATAW fd;
    std::memset(&fd, 0, sizeof fd);
    fd.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    std::copy(name.begin(), name.end(), fd.cFileName);
    search->entries.push_back(fd);
  }
  if (search->entries.empty()) {
    delete search;
    SetLastError(ERROR_NO_MORE_FILES);
    return INVALID_HANDLE_VALUE;
  }
  *data = search->entries[0];
  search->next = 1;
  HANDLE handle = wce::handleOf(search);
  search->refs--;
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL FindNextFlashCard(HANDLE search, WIN32_FIND_DATAW* data) { return FindNextFileW(search, data); }
