// Feeds arbitrary UTF-16 command lines through splitting, conversion, install-URL rewriting
// and option parsing: no command line may crash the start-up, and the arguments it splits into,
// joined again as the process entry joins them, split back into the same arguments. Everything an input creates,
// the properties its options set included, is freed before the next, so a long run keeps
// its memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zelk_os.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line(size / 2, u'\0');
  std::memcpy(&line[0], data, line.size() * 2);
  line = line.substr(0, line.find(u'\0'));
  const void* mark = OPL_os_propertyMark();
  int count = 0;
  WCHAR** wide = OPL_os_splitCommandLine(line.c_str(), &count, u"zelk.exe");
  std::u16string joined;
  for (int i = 1; i < count; i++) joined += (i > 1 ? u" " : u"") + OPL_os_quoteArgument(wide[i]);
  int again = 0;
  WCHAR** back = OPL_os_splitCommandLine(joined.c_str(), &again, u"zelk.exe");
  if (again != count) std::abort();
  for (int i = 0; i < count; i++) {
    if (std::u16string(back[i]) != std::u16string(wide[i])) std::abort();
  }
  OPL_os_freeArgv(again, back);
  std::vector<char*> utf8;
  for (int i = 0; i < count; i++) {
    utf8.push_back(i > 0 && std::strcmp(utf8[i - 1], "-ginstall") == 0 ? OPL_os_normalizeInstallUrl(wide[i])
                                                                        : OPL_os_toUtf8(wide[i]));
  }
  int vmCount = 0;
  char** vm = OPL_os_parseOptions(count, utf8.data(), &vmCount);
  if (vmCount < 0 || vmCount > count) std::abort();
  std::free(vm);
  for (char* s : utf8) std::free(s);
  OPL_os_freeArgv(count, wide);
  OPL_os_releaseProperties(mark);
  return 0;
}
