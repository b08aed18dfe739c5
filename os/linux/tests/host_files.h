// Host files seen from the tests: fixtures written and results read straight on the host,
// beside the runtime's own file layer. Apart from the temporary data root, so that a test
// that picks its data root itself can read files too.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace wce_test {

// Writes a host file (for fixtures); false on failure.
inline bool writeHostFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return out.good();
}

// The content of a host file, or "<missing>".
inline std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a host path exists.
inline bool hostExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace wce_test
