// The temporary data root of the tests.
#include "test_root.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "wce/dataroot.h"

namespace wce_test {

namespace {
// Removes one entry during the depth-first walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
bool g_processRootMade = false;
}  // namespace

TempRoot::TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/zelk-test-XXXXXX";
  char* made = mkdtemp(&pattern[0]);
  path_ = made != nullptr ? made : "";
  if (g_processRootMade) previous_ = wce::dataRoot();
  g_processRootMade = true;
  wce::setDataRoot(path_);
}

TempRoot::~TempRoot() {
  if (!path_.empty()) nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  if (!previous_.empty()) wce::setDataRoot(previous_);
}

// The data root of the whole test program.
TempRoot g_processRoot;

}  // namespace wce_test
