// TEMPORARY stand-in for the kernel's data root until that branch is merged.
#include <sys/stat.h>
#include <cstdlib>
#include <cerrno>
#include "wce/dataroot.h"
namespace wce {
const char* const kStateDirName = ".platform";
static std::string g_root;
bool makeDirectories(const std::string& p) {
  struct stat st;
  if (stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t s = p.find_last_of('/');
  if (s != std::string::npos && s > 0 && !makeDirectories(p.substr(0, s))) return false;
  return mkdir(p.c_str(), 0755) == 0 || errno == EEXIST;
}
const std::string& dataRoot() {
  if (g_root.empty()) { const char* e = std::getenv("ZELK_DATA_ROOT"); g_root = e && *e ? e : std::string(std::getenv("HOME")) + "/.zelk"; makeDirectories(g_root); }
  return g_root;
}
void setDataRoot(const std::string& p) { g_root = p; makeDirectories(g_root); }
std::string platformStateDir() { std::string d = dataRoot() + "/" + kStateDirName; makeDirectories(d); return d; }
}
