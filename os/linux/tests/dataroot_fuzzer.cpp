// Maps arbitrary device paths and checks that every accepted one lands below the data root
// and outside the platform's own state folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "test_root.h"
#include "wce/dataroot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string device(reinterpret_cast<const char*>(data), size);
  std::string host;
  if (!wce::mapDevicePath(device, &host)) return 0;
  const std::string& base = wce::dataRoot();  // the test program's temporary root
  if (host != base && host.compare(0, base.size() + 1, base + "/") != 0) std::abort();
  std::string rest = host.substr(base.size());
  if (rest.find("/../") != std::string::npos || (rest.size() >= 3 && rest.compare(rest.size() - 3, 3, "/..") == 0)) {
    std::abort();
  }
  std::string state = base + "/" + wce::kStateDirName;
  if (host == state || host.compare(0, state.size() + 1, state + "/") == 0) std::abort();
  return 0;
}
