// Process entry of the runtime: joins the arguments back into the one command line that the
// start-up splits (quoting those with blanks or line breaks), then runs the start-up.
#include <string>

#include "wce/text.h"
#include "zelk_os.h"

int main(int argc, char** argv) {
  std::u16string line;
  for (int i = 1; i < argc; i++) {
    std::u16string arg = wce::fromUtf8(argv[i]);
    bool quote = arg.empty() || arg.find_first_of(u" \n") != std::u16string::npos;
    if (!line.empty()) line.push_back(u' ');
    line += quote ? u"\"" + arg + u"\"" : arg;
  }
  return OPL_os_winMain(line.c_str());
}
