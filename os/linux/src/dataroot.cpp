// The data root and the mapping of device paths below it.
#include "wce/dataroot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "wce/text.h"

namespace wce {

const char* const kStateDirName = ".platform";

namespace {

// The chosen root and its lock, made on first use (also from static constructors elsewhere).
std::mutex& rootLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}
std::string& rootPath() {
  static std::string* root = new std::string();
  return *root;
}

// The data root chosen by the settings when none was set explicitly.
std::string defaultRoot() {
  const char* setting = std::getenv("ZELK_DATA_ROOT");
  if (setting != nullptr && *setting != 0) return setting;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != 0) return std::string(home) + "/.zelk";
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr) return std::string(cwd) + "/zelk-data";
  return "zelk-data";
}

// Removes trailing '/' characters (but keeps a lone "/").
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool makeDirectories(const std::string& hostPath) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;  // something else holds the folder's place
    return S_ISDIR(st.st_mode);
  }
  size_t slash = hostPath.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeDirectories(hostPath.substr(0, slash))) {
    return false;
  }
  return mkdir(hostPath.c_str(), 0755) == 0 || errno == EEXIST;
}

const std::string& dataRoot() {
  std::lock_guard<std::mutex> guard(rootLock());
  std::string& root = rootPath();
  if (root.empty()) {
    root = withoutTrailingSlash(defaultRoot());
    makeDirectories(root);
  }
  return root;
}

void setDataRoot(const std::string& hostPath) {
  std::lock_guard<std::mutex> guard(rootLock());
  rootPath() = withoutTrailingSlash(hostPath);
  makeDirectories(rootPath());
}

bool mapDevicePath(const std::string& devicePath, std::string* hostPath) {
  if (devicePath.empty() || devicePath.find('\0') != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= devicePath.size()) {
    size_t end = devicePath.find_first_of("\\/", start);
    if (end == std::string::npos) end = devicePath.size();
    std::string part = devicePath.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
      }
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  if (!parts.empty() && parts.front() == kStateDirName) {
    SetLastError(ERROR_ACCESS_DENIED);  // the platform's own state is not part of the device
    return false;
  }
  std::string out = dataRoot();
  for (const std::string& part : parts) out += "/" + part;
  *hostPath = out;
  return true;
}

bool mapDevicePath(LPCWSTR devicePath, std::string* hostPath) {
  if (devicePath == nullptr) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return mapDevicePath(toUtf8(devicePath), hostPath);
}

std::string platformStateDir() {
  std::string dir = dataRoot() + "/" + kStateDirName;
  makeDirectories(dir);
  return dir;
}

}  // namespace wce
