// A temporary data root for tests: created fresh under the system's temporary folder,
// chosen as the platform's data root, and removed with everything in it afterwards.
#pragma once

#include <string>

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
};

// Writes a host file (for fixtures); false on failure.
bool writeHostFile(const std::string& path, const std::string& content);
// The content of a host file, or "<missing>".
std::string readHostFile(const std::string& path);
// Whether a host path exists.
bool hostExists(const std::string& path);

}  // namespace wce_test
