// Input scripts are files given by the user: reading any text must give commands or a clear
// error, never a crash.
#include <string>
#include <vector>

#include "wce/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<wce::ScriptCommand> commands;
  std::string error;
  if (!wce::parseInputScript(text, &commands, &error) && error.empty()) __builtin_trap();
  return 0;
}
