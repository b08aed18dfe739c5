// A temporary data root for tests: created fresh under the system's temporary folder,
// chosen as the platform's data root, and removed with everything in it afterwards, when the
// root chosen before it comes back. Every test program also has one for its whole run, so
// that no test reaches the user's real data root.
#pragma once

#include <string>

// The tests that use a temporary root read and write host files below it.
#include "host_files.h"

namespace wce_test {

class TempRoot {
 public:
  // Creates the folder and makes it the data root.
  TempRoot();
  // Removes the folder and its contents.
  ~TempRoot();
  // The host path of the folder.
  const std::string& path() const { return path_; }
  // Host path of a device-relative location ("Windows/appdb/x").
  std::string host(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace wce_test
